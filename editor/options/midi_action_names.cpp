// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/midi_action_names.h"

namespace qndl {

// Looks the id up in a fixed table, from the first entry down, and returns the matching text; an
// id that reaches the end of the table is read as UTF-8 and becomes the text itself.
juce::String getMidiActionDisplayName(const std::string& actionId) {
    static const struct {
        const char* id;
        const char* name;
    } kNames[] = {
        {"SetParameter", "Set parameter"},
        {"LoadPreset", "Load preset"},
        {"NextPreset", "Next preset"},
        {"PrevPreset", "Previous preset"},
        {"NextInstrument", "Next instrument"},
        {"PrevInstrument", "Previous instrument"},
        {"Undo", "Undo"},
        {"Redo", "Redo"},
        {"Randomize", "Randomize parameters"},
        {"Compare", "A/B switch"},
        {"ABCopy", "A/B copy"},
        {"MidiRewind", "Rewind (standalone)"},
        {"MidiRecord", "Record (standalone)"},
        {"MidiStop", "Stop (standalone)"},
        {"MidiPause", "Pause (standalone)"},
        {"MidiPlay", "Play (standalone)"},
        {"MetronomeToggle", "Toggle metronome (standalone)"},
    };
    // The std::string comparison is by content and case-sensitive: "Undo" finds its entry, while
    // "undo" runs through the table and comes back as "undo".
    for (const auto& entry : kNames)
        if (actionId == entry.id) return entry.name;
    return juce::String::fromUTF8(actionId.c_str());
}

}  // namespace qndl
