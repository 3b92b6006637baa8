// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog in the gallery (applyMidiPageFixture, shootMidiPage,
// writeOptionsShots): the real dialog on its MIDI page over a fixed scene:
// a mapping set holding one rule of each action kind (a parameter range
// with its minimum above its maximum, a preset to load, a command) and the
// latest events of every kind; one picture per theme, and one of the
// empty-events state.
// Threads: message
// Failure: writeOptionsShots gives false with the reason when a picture
// cannot be written; the layout's own failures end the process.
//     applyMidiPageFixture(ui, true); juce::Image shot = shootMidiPage(ui, "default");
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace qndl {

class SonavireUIManager;

// Installs the scene's mapping set, and its events when asked.
void applyMidiPageFixture(SonavireUIManager& ui, bool withEvents);
// A new options dialog on its MIDI page in the theme.
juce::Image shootMidiPage(SonavireUIManager& ui, const juce::String& theme);
// "options_midi_<theme>.png" for each theme and "options_midi_empty.png".
bool writeOptionsShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error);

}  // namespace qndl
