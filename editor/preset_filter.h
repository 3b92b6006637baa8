// SPDX-License-Identifier: GPL-3.0-or-later
// The user's choice of which library presets the preset lists show and in
// which order (`PresetFilter`): chosen instruments (names without their
// variant, so all variants go together), chosen banks (the factory bank is
// the empty name), a text that preset names must contain (any case) and
// the sort key of the library's PresetLess (0 by instrument, 1 by name, 2
// by kind and bank). An enabled list that is empty lets every preset pass.
// One filter per UI manager, kept in the preference "presets_sel" as
//   <content><instrument enabled="1"><item value="grand"/></instrument>
//   <bank enabled="0"><item value=""/></bank><name_filter value="warm"/>
//   <sort_order key="1"/></content>
// Texts are UTF-8.
//
// Threads: message
//
// Failures: a missing preference changes nothing; one that does not parse
// changes nothing either, with one warning. Parts missing from the stored
// element keep their current values.
//
//     PresetFilter filter;
//     filter.loadFromPreferences(preferences);      // once, at start-up
//     if (filter.matches(preset)) list.push_back(&preset);
#pragma once

#include "bas/signals.h"
#include "params/records/preset.h"
#include "params/sync/guard_word.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace qndl {

class Preferences;

inline constexpr const char* kPresetFilterPreference = "presets_sel";

class PresetFilter {
    GuardWord<0x7073656cu, 0x8f8c9a93u> guard_;

public:
    bool matches(const Preset& preset) const;

    // Replaces the parts that the stored element holds; the changed signal
    // is not emitted.
    void loadFromPreferences(juce::PropertySet& preferences);
    void loadFromPreferences(Preferences& preferences);
    // Stores the whole filter (written to disk by the preferences' own delay).
    void saveToPreferences(juce::PropertySet& preferences) const;
    void saveToPreferences(Preferences& preferences) const;

    bool guardIntact() const { return guard_.intact(); }

    int32_t sortKey = 0;
    bool bankFilterEnabled = false;
    bool instrumentFilterEnabled = false;
    juce::StringArray banks;
    juce::StringArray instruments;
    juce::String nameFilter;
    // Emitted once by an editor of the filter after it changed it.
    sigslot::Signal0 changed;
};

}  // namespace qndl
