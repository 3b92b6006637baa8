// SPDX-License-Identifier: GPL-3.0-or-later
// The filtered preset list (`FilteredPresetEntry`, `buildFilteredPresetList`)
// that the presets menu, the preset manager's list and preset stepping
// share: the library presets that pass the preset filter, in the filter's
// sort order; and stepping through it (`findSteppedEntry`): +1 and -1 to
// the next and previous preset, +2 and -2 to the first preset of the next
// and previous instrument (variants count as one instrument), wrapping at
// both ends. A live preset that is not in the list steps to the first
// entry whatever the step.
//
// The preset pointers of a list are good only until the library's lists
// are next refreshed: build the list where it is used, never keep it.
//
// Threads: message
//
//     std::vector<FilteredPresetEntry> list;
//     buildFilteredPresetList(filter, manager, list, false);
//     int32_t next = findSteppedEntry(list, liveName, liveBank, +1);
//     loadNextPreset(loader, filter, -2);   // the whole step, loaded
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qndl {

class PresetFilter;
class PresetLoader;
class PresetsManager;
struct Preset;

struct FilteredPresetEntry {
    std::string name;      // the preset's name when the list was built
    int32_t libraryIndex;  // its index in the preset manager
    Preset* preset;        // the manager's; not owned
};

// Appends the passing presets to out (callers hand in an empty vector) and
// sorts it; returns how many library presets failed the filter. Without
// includeUnavailable a passing preset whose instrument is not available is
// neither listed nor counted.
int32_t buildFilteredPresetList(const PresetFilter& filter, const PresetsManager& library,
                                std::vector<FilteredPresetEntry>& out, bool includeUnavailable);

// The index of the entry a step from the live preset (name and bank, byte
// for byte) leads to; -1 for an empty list.
int32_t findSteppedEntry(const std::vector<FilteredPresetEntry>& list, const std::string& liveName,
                         const std::string& liveBank, int32_t step);

// Steps from the live preset of the loader's link (the editor-side Aup)
// through the filtered list of available presets and loads the answer with
// the freeze filter. An empty list loads nothing (false); so does a load
// that fails, which reports itself.
bool loadNextPreset(PresetLoader& loader, const PresetFilter& filter, int32_t step);

}  // namespace qndl
