// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/legacy_instrument_names.h"

#include "bas/ascii.h"

#include <array>

namespace qndl {

namespace {

// The 2.x voicing files of this program's own models and what became of
// them. Names are compared after cleaning, so they are written lower case
// and without blanks.
constexpr std::array<LegacyRename, 7> kFixedRenames = {{
    {"concertgrand.txt", "factorygcconcert.txt"},
    {"concertgrandbright.txt", "factorygcbright.txt"},
    {"studiogrand.txt", "factorygsstudio.txt"},
    {"upright.txt", "factoryupclassic.txt"},
    {"harpsichord.txt", "factoryhcflemish.txt"},
    {"fortepiano1790.txt", "factoryfpa.txt"},
    {"fortepiano1820.txt", "factoryfpb.txt"},
}};

// These names are compared after the ".txt" has been cut off, so they are written without it. The
// first special name leads to the first target, the other two to the second.
constexpr LegacyElectricPiano kElectricPiano = {
    {"eptine", "epreed", "epreedwarm"},
    {"factoryeptine", "factoryepreed"},
    "Lumo Electric",
};

// What follows a prefix in a voicing name becomes the variant, so "factorygcbright" splits into
// "factorygc" and "bright". No entry is the beginning of another, so at most one fits a name.
constexpr std::array<const char*, 6> kFamilyPrefixes = {
    "factorygc", "factorygs", "factoryup", "factoryhc", "factoryfp", "factoryep",
};

// Old names are written as convertLegacyIdentity leaves them, with the marker. New names are
// voicing-file names again, because the result goes through the conversion once more and gets its
// marker there. No new name equals an old one, so one pass applies at most one row.
constexpr std::array<InstrumentRenameRow, 15> kRenameTable = {{
    {"snv2$factorygc", "*", "concert.txt", "*"},
    {"snv2$factorygs", "*", "studio.txt", "*"},
    {"snv2$factoryup", "*", "upright.txt", "*"},
    {"snv2$factoryhc", "*", "harpsi.txt", "*"},
    {"snv2$factoryfp", "a", "fortepiano.txt", "a"},
    {"snv2$factoryfp", "b", "fortepiano.txt", "b"},
    {"snv2$factoryfp", "ab", "fortepiano.txt", "a+b"},
    {"snv2$factoryep", "", "epiano.txt", ""},
    {"snv2$celesta", "", "celesta.txt", ""},
    {"snv2$vibes", "", "vibraphone.txt", ""},
    {"snv2$glock", "", "glockenspiel.txt", ""},
    {"snv2$clavi", "", "clavinet.txt", ""},
    {"snv2$toypiano", "", "toy.txt", ""},
    {"snv2$tackpiano", "", "tack.txt", ""},
    {"snv2$egrand", "", "electricgrand.txt", ""},
}};

// Keyed by converted names, marker included. Names from before and after the rename table both
// have rows: "snv2$factorygc" and "snv2$concert" lead to the same picture.
constexpr std::array<InstrumentPictureRow, 10> kPictureTable = {{
    {"snv2$concert", "concert_grand.png", 0},
    {"snv2$studio", "studio_grand.png", 0},
    {"snv2$upright", "upright.png", 0},
    {"snv2$factorygc", "concert_grand.png", 0},
    {"snv2$factorygs", "studio_grand.png", 0},
    {"snv2$factoryup", "upright.png", 0},
    {"snv2$harpsi", "harpsichord.png", 5},
    {"snv2$factoryhc", "harpsichord.png", 5},
    {"snv2$fortepiano", "fortepiano.png", 6},
    {"snv2$factoryfp", "fortepiano.png", 6},
}};

constexpr const char* kVoicingSuffix = ".txt";
// Must stay the length of kVoicingSuffix, since it is used both to compare the suffix and to cut
// it off.
constexpr std::size_t kVoicingSuffixLength = 4;
constexpr const char* kAnyVariant = "*";

bool endsWithVoicingSuffix(const std::string& name) {
    // The size must exceed the suffix length, so a name that is just ".txt" does not count and a
    // cut name is never empty.
    return name.size() > kVoicingSuffixLength &&
           name.compare(name.size() - kVoicingSuffixLength, kVoicingSuffixLength, kVoicingSuffix) == 0;
}

}  // namespace

std::span<const LegacyRename> legacyFixedRenames() { return kFixedRenames; }
const LegacyElectricPiano& legacyElectricPiano() { return kElectricPiano; }
std::span<const char* const> legacyFamilyPrefixes() { return kFamilyPrefixes; }
std::span<const InstrumentRenameRow> instrumentRenameTable() { return kRenameTable; }
std::span<const InstrumentPictureRow> instrumentPictureTable() { return kPictureTable; }

std::string cleanLegacyText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The cast makes bytes from 128 up negative whether or not plain char is signed, so the
        // result is the same on every platform. "Concert Grand.txt" comes out as
        // "concertgrand.txt".
        if (static_cast<signed char>(c) <= 32 || c == '/') {
            continue;
        }
        out += lowerAscii(c);
    }
    return out;
}

// Works in steps that depend on their order: clean, replace whole file names, cut the suffix, map
// the electric pianos, split off the variant, add the marker. "Concert Grand Bright.txt" becomes
// "factorygcbright.txt", then name "snv2$factorygc" with variant "bright".
void convertLegacyIdentity(std::string& name, std::string& variant, std::string& label) {
    name = cleanLegacyText(name);
    variant = cleanLegacyText(variant);
    for (const LegacyRename& rename : kFixedRenames) {
        if (name == rename.oldName) {
            name = rename.newName;
        }
    }
    // Without the suffix the name counts as current and is only cleaned. Converted names have no
    // suffix either, so converting one again does not add a second marker.
    if (!endsWithVoicingSuffix(name)) {
        return;
    }
    name.resize(name.size() - kVoicingSuffixLength);

    const LegacyElectricPiano& ep = kElectricPiano;
    // Must run before the prefix loop, which then splits the target: "eptine" turns into
    // "factoryeptine" and ends as "factoryep" with variant "tine".
    if (name == ep.specialNames[0]) {
        name = ep.targetNames[0];
        label = ep.label;
    } else if (name == ep.specialNames[1] || name == ep.specialNames[2]) {
        name = ep.targetNames[1];
        label = ep.label;
    }
    for (const char* prefix : kFamilyPrefixes) {
        const std::string p(prefix);
        if (name.compare(0, p.size(), p) == 0) {
            // Replaces the variant passed in, even with an empty text when the name is just the
            // prefix. It is read before the name is shortened, as the next line discards that
            // part.
            variant = name.substr(p.size());
            name = p;
        }
    }
    // Comes last because the prefixes above are compared at the very start of the name.
    name.insert(0, kLegacyNameMarker);
}

bool applyInstrumentRenameTable(std::string& name, std::string& variant, std::string& label) {
    bool applied = false;
    for (const InstrumentRenameRow& row : kRenameTable) {
        const bool anyVariant = std::string(row.oldVariant) == kAnyVariant;
        // For example, "snv2$factoryfp" with variant "ab" becomes "fortepiano.txt" with "a+b", and
        // the conversion below makes that "snv2$fortepiano" with "a+b".
        if (name == row.oldName && (anyVariant || variant == row.oldVariant)) {
            name = row.newName;
            if (std::string(row.newVariant) != kAnyVariant) {
                variant = row.newVariant;
            }
            applied = true;
        }
    }
    if (applied) {
        convertLegacyIdentity(name, variant, label);
    }
    return applied;
}

}  // namespace qndl
