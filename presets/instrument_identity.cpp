// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/instrument_identity.h"

#include "bas/regex.h"
#include "presets/legacy_instrument_names.h"

namespace qndl {

namespace {

// Compares instrument identities, builds their display texts and brings descriptions up to current
// names. The conversions hand the strings of an identity to the legacy name functions, which
// change them in place. For a description, normalize goes through a temporary identity made by
// getId, converts that, and then looks up the picture under the converted name.
constexpr const char* kPictureFolder = "instr_pic/";

}  // namespace

bool operator==(const InstrumentId& a, const InstrumentId& b) {
    return a.name == b.name && a.variant == b.variant;
}

bool operator!=(const InstrumentId& a, const InstrumentId& b) {
    return !(a == b);
}

// Orders by name first and by variant only among equal names. The label is left out as in
// operator==, so two identities that differ only in label count as one key in a sorted container.
bool operator<(const InstrumentId& a, const InstrumentId& b) {
    if (a.name != b.name) {
        return a.name < b.name;
    }
    return a.variant < b.variant;
}

bool matches(const InstrumentId& id, const InstrumentInfo& info) {
    return id.name == info.name && id.variant == info.variant;
}

std::string getDisplayName(const InstrumentId& id) {
    if (!id.label.empty()) {
        return id.label;
    }
    if (id.name.empty()) {
        return "(unnamed instrument)";
    }
    if (!id.variant.empty()) {
        return id.name + "/" + id.variant;
    }
    return id.name;
}

std::string getDisplayNameWithoutVariant(const InstrumentId& id) {
    const std::string displayName = getDisplayName(id);
    Regex pattern;
    std::string head;
    // A variant that does not compile as a pattern also ends in the unchanged display name.
    if (pattern.compile("(.*)/" + id.variant, Regex::kIgnoreCase) && pattern.match(displayName, &head)) {
        return head;
    }
    return displayName;
}

void convertLegacyName(InstrumentId& id) {
    convertLegacyIdentity(id.name, id.variant, id.label);
}

void applyRenameTable(InstrumentId& id) {
    // The table's report of whether a row applied is dropped here.
    applyInstrumentRenameTable(id.name, id.variant, id.label);
}

std::string getDisplayLabel(const InstrumentInfo& info) {
    if (info.displayVariant.empty()) {
        return info.displayName;
    }
    return info.displayName + "/" + info.displayVariant;
}

InstrumentId getId(const InstrumentInfo& info) {
    InstrumentId id;
    id.name = info.name;
    id.variant = info.variant;
    id.label = getDisplayLabel(info);
    return id;
}

void normalize(InstrumentInfo& info) {
    InstrumentId id = getId(info);
    convertLegacyName(id);
    // Only name and variant go back to the description; a label that the conversion changed stays
    // in the temporary identity.
    info.name = id.name;
    info.variant = id.variant;
    // A description that brings its own picture keeps its category too, since both are set
    // together below.
    if (!info.picture.empty()) {
        return;
    }
    // Table names are converted names, so this must come after the conversion. For example,
    // "Harpsichord.txt" has become "snv2$factoryhc" by now and gets "instr_pic/harpsichord.png"
    // with class 5. Without a matching row, picture and category stay as they were.
    for (const InstrumentPictureRow& row : instrumentPictureTable()) {
        if (info.name == row.name) {
            info.picture = std::string(kPictureFolder) + row.pictureFile;
            info.category = row.instrumentClass;
        }
    }
}

}  // namespace qndl
