// SPDX-License-Identifier: GPL-3.0-or-later
// One row of the add-on list (AddonFileEntry) and the rules that make the
// rows from the library's lists: one entry per data file, holding the
// instruments the library takes from it, its texts and why it failed to
// load; built-in files that provide no instrument are left out. The order
// (AddonFileEntryLess): built-in first, then the smaller order number,
// then the greater build text, then the path (leading characters that are
// neither letters nor digits skipped, case ignored). The row texts are
// markup for the small HTML view: file names, build texts, error texts
// and instrument names are escaped; descriptions are markup already (they
// come from signed data files).
// Threads: message
//     std::vector<AddonFileEntry> rows = buildAddonEntries(library.instruments, library.dataFiles);
#pragma once

#include "bas/file_path.h"
#include "params/records/instrument_id.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace qndl {

struct DataFileEntry;
struct InstrumentEntry;

struct AddonFileEntry {
    static constexpr int32_t kUnknownOrder = 121212121;

    std::vector<InstrumentId> instruments;
    FilePath path;
    std::string description;
    std::string build;
    int32_t order = kUnknownOrder;
    int32_t loadError = 0;
    bool builtIn = false;

    // The file line, the status line and the description with the
    // instruments, as markup.
    juce::String fileText() const;
    juce::String statusText() const;
    juce::String descriptionText() const;
};

struct AddonFileEntryLess {
    bool operator()(const AddonFileEntry& a, const AddonFileEntry& b) const;
};

// Compares path texts with leading non-alphanumerics skipped, case ignored.
int comparePathTexts(const juce::String& a, const juce::String& b);

// The rows of the lists, sorted.
std::vector<AddonFileEntry> buildAddonEntries(const std::vector<InstrumentEntry>& instruments,
                                              const std::vector<DataFileEntry>& dataFiles);

}  // namespace qndl
