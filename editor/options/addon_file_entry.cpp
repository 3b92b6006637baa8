// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/addon_file_entry.h"

#include "gui/pico_html_component.h"
#include "presets/instrument_identity.h"
#include "presets/preset_library.h"
#include "presets/preset_order.h"

#include <algorithm>

namespace qndl {

namespace {

// The plain String constructor expects ASCII, so text with other characters has to come in through
// fromUTF8.
juce::String fromUtf8(const std::string& text) { return juce::String::fromUTF8(text.c_str()); }
juce::String escaped(const std::string& text) { return PicoHtmlComponent::escapeText(fromUtf8(text)); }

const char* errorText(int32_t code) {
    switch (code) {
    case 1: return "Read error";
    case 2: return "Not a SNV file";
    case 3: return "Corrupt or truncated";
    case 4: return "Version mismatch";
    default: return "";
    }
}

juce::String withoutLeadingPunctuation(const juce::String& text) {
    int start = 0;
    while (start < text.length() && !juce::CharacterFunctions::isLetterOrDigit(text[start])) ++start;
    // A text without a letter or digit gives an empty string; "/home/a" gives "home/a".
    return text.substring(start);
}

AddonFileEntry* findEntry(std::vector<AddonFileEntry>& entries, const FilePath& path) {
    // The pointer is good only until entries grows, as the vector may then move its elements.
    for (AddonFileEntry& entry : entries)
        if (entry.path == path) return &entry;
    return nullptr;
}

}  // namespace

int comparePathTexts(const juce::String& a, const juce::String& b) {
    // A result of 0 does not mean the same path: texts that differ only in case or leading
    // punctuation also compare equal.
    return withoutLeadingPunctuation(a).compareIgnoreCase(withoutLeadingPunctuation(b));
}

bool AddonFileEntryLess::operator()(const AddonFileEntry& a, const AddonFileEntry& b) const {
    if (a.builtIn != b.builtIn) return a.builtIn;
    if (a.order != b.order) return a.order < b.order;
    // Built-in rows with the same order number count as equal, so neither their build nor their
    // path decides and their relative order is not fixed.
    if (a.builtIn) return false;
    // Builds are compared as text, character by character, so "9" comes before "10" in the list.
    if (a.build != b.build) return a.build > b.build;
    return comparePathTexts(fromUtf8(a.path.toString()), fromUtf8(b.path.toString())) < 0;
}

std::vector<AddonFileEntry> buildAddonEntries(const std::vector<InstrumentEntry>& instruments,
                                              const std::vector<DataFileEntry>& dataFiles) {
    std::vector<AddonFileEntry> entries;
    // The first pass makes a row for each file that provides instruments. The second adds the
    // texts and errors from the file list, so the rows have no order number until it is done.
    for (const InstrumentEntry& instrument : instruments) {
        AddonFileEntry* entry = findEntry(entries, instrument.dataFilePath);
        if (entry == nullptr) {
            entries.emplace_back();
            // The pointer is taken after the row is added, because adding it may move the others.
            entry = &entries.back();
            entry->path = instrument.dataFilePath;
            entry->builtIn = instrument.builtIn;
        }
        // Instruments keep the library's order, on which the name list in descriptionText relies
        // to drop repeats.
        entry->instruments.push_back(instrument.id);
    }
    for (const DataFileEntry& file : dataFiles) {
        if (AddonFileEntry* entry = findEntry(entries, file.path)) {
            entry->description = file.texts.description;
            entry->build = file.texts.build;
            entry->order = file.texts.rank;
            entry->loadError = file.loadError;
            continue;
        }
        // A built-in file that provides no instrument yet is no row.
        if (file.builtIn) continue;
        // A file the library takes nothing from gets only its path and load error. Its order stays
        // kUnknownOrder, which puts it behind rows with a smaller number.
        AddonFileEntry entry;
        entry.path = file.path;
        entry.loadError = file.loadError;
        entries.push_back(std::move(entry));
    }
    // Sorting has to wait until both passes are over, since the order and build it compares are
    // filled in by the second.
    std::sort(entries.begin(), entries.end(), AddonFileEntryLess());
    return entries;
}

juce::String AddonFileEntry::fileText() const {
    juce::String text;
    if (builtIn)
        text = "<font color='#000'><b>Built-in factory presets</b></font>";
    else if (path.isInvalid())
        text = "!error?";
    else
        text = "<font color='#999'>File:</font> <b>" + escaped(path.componentFromEnd(0)) + "</b>";
    // The build is added to each form of the line, the built-in and the error one included.
    if (!build.empty()) text << ", build: " << escaped(build);
    return text;
}

juce::String AddonFileEntry::statusText() const {
    juce::String status;
    // A file that loaded without error but has no instruments in its row is shown as overridden,
    // since the library takes none from it.
    if (loadError == 0)
        status = instruments.empty() ? "<font color='#800'><b>Overridden</b></font>"
                                     : "<font color='#008000'><b>OK</b></font>";
    else
        status = "<font color='#800'>" + PicoHtmlComponent::escapeText(errorText(loadError)) + "</font>";
    return "<font color='#999'>Status: </font>" + status;
}

juce::String AddonFileEntry::descriptionText() const {
    juce::String text = description.empty() ? juce::String("<i>No description available</i>")
                                            : "<font color='#999'>Description:</font> " + fromUtf8(description);
    if (instruments.empty()) return text;
    text << "<br/><font color='#999'>Instruments: </font>";
    std::string last;
    for (const InstrumentId& id : instruments) {
        // Only neighbours are compared, so ids of one name that follow each other, such as
        // variants, appear once, while A, B, A would list A twice.
        if (id.name == last) continue;
        // last is still empty before the first name, which keeps a comma from leading the list.
        if (!last.empty()) text << ", ";
        text << "<font color='#004'>" << escaped(getDisplayNameWithoutVariant(id)) << "</font>";
        last = id.name;
    }
    return text;
}

}  // namespace qndl
