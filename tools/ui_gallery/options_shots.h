// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog in the gallery (applyMidiPageFixture, shootMidiPage,
// applyPerfPageFixture, shootPerfPage, writeOptionsShots): the real dialog
// over fixed scenes. The MIDI page: a mapping set holding one rule of each
// action kind (a parameter range with its minimum above its maximum, a
// preset to load, a command) and the latest events of every kind; one
// picture per theme, and one of the empty-events state. The performance
// page: a fixed processor, a load history rising across the meter with one
// overloaded slot, 128-sample host blocks at 29400 Hz inside 44100 Hz (the
// suboptimal-buffer line), polyphony 48 with 12 voices sounding; one
// picture per theme, and one with the help balloon open. The about,
// general and add-ons pages: one picture per theme.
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
// Fills the engine settings and status and the UI manager's load history.
void applyPerfPageFixture(SonavireUIManager& ui);
// A new options dialog on its performance page in the theme, the help
// balloon open when asked (an editor must be open: the balloon is
// registered there).
juce::Image shootPerfPage(SonavireUIManager& ui, const juce::String& theme, bool withHelp);
// A new options dialog on the page in the theme.
juce::Image shootOptionsPage(SonavireUIManager& ui, const juce::String& theme, const juce::String& page);
// A new options dialog on its "General" page in the theme, a fixed folder
// chosen (the preference is left as it was).
juce::Image shootGeneralPage(SonavireUIManager& ui, const juce::String& theme);
// A new options dialog on its "Add-ons" page in the theme over a fixed
// library (built in, loaded, overridden, failed, without description; the
// library's lists are left as they were).
juce::Image shootAddonsPage(SonavireUIManager& ui, const juce::String& theme);
// A new options dialog on its "About" page in the theme, the plug-in
// installed in a fixed folder.
juce::Image shootAboutPage(SonavireUIManager& ui, const juce::String& theme);
// "options_midi_<theme>.png", "options_perf_<theme>.png",
// "options_about_<theme>.png", "options_general_<theme>.png" and
// "options_addons_<theme>.png" for each theme, "options_midi_empty.png" and "options_perf_help.png".
bool writeOptionsShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error);

}  // namespace qndl
