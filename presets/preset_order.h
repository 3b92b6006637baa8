// SPDX-License-Identifier: GPL-3.0-or-later
// The orders of the preset library: the list of available instruments
// (instrumentEntryLess), the place of two instruments in that list
// (compareInstrumentOrder) and the three preset orders (PresetLess: by
// instrument, by name, by kind and bank). All are strict weak orderings, so
// any standard sort may use them.
//
// PresetLess places the presets of one instrument name at one position
// (the first entry of the list with that name) in every comparison, so the
// variants of a name never split its group and the order stays transitive
// when the variants are listed apart from each other.
//
//     std::vector<Preset*> view = ...;
//     std::sort(view.begin(), view.end(), PresetLess(&manager.instruments, PresetLess::kByInstrument));
#pragma once

#include "bas/file_path.h"
#include "params/records/instrument_id.h"
#include "params/records/preset.h"

#include <cstdint>
#include <vector>

namespace qndl {

// One available instrument of the library.
struct InstrumentEntry {
    InstrumentId id;            // name, variant and display label
    int32_t instrumentClass = 0;  // 0 .. 14, from the instrument data's description
    FilePath dataFilePath;      // the file of the first library preset that named it
    bool builtIn = false;       // that preset is a built-in one (kind 0)
    int32_t rank = 0;           // 0 built in; the data file's rank for add-ons (1000000 unknown)
    int32_t fileIndex = 0;      // position of the instrument data in its file
};

// The rank of an add-on instrument whose data file the library does not list.
inline constexpr int32_t kUnknownDataFileRank = 1000000;

// -1 when a comes first, 0 for the same instrument (name and variant), 1
// when b comes first: listed instruments by their first position, listed
// before unlisted, unlisted by name then variant.
int32_t compareInstrumentOrder(const std::vector<InstrumentEntry>& list, const InstrumentId& a, const InstrumentId& b);

// The order of the library's instrument list: class display rank, rank,
// built-in first, data file name, data file path, position in the file,
// then identity.
bool instrumentEntryLess(const InstrumentEntry& a, const InstrumentEntry& b);

class PresetLess {
public:
    enum SortKey : int32_t { kByInstrument = 0, kByName = 1, kByKindAndBank = 2 };

    // The list is not owned and must outlive the comparison object; a key
    // other than the three makes all presets equal.
    PresetLess(const std::vector<InstrumentEntry>* instrumentOrder, int32_t sortKey)
        : instrumentOrder_(instrumentOrder), sortKey_(sortKey) {}

    bool operator()(const Preset* a, const Preset* b) const;

private:
    // -1, 0 or 1 by the position of the instrument names.
    int32_t compareInstrumentNames(const std::string& a, const std::string& b) const;

    const std::vector<InstrumentEntry>* instrumentOrder_;
    int32_t sortKey_;
};

}  // namespace qndl
