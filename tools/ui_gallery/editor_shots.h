// SPDX-License-Identifier: GPL-3.0-or-later
// The real editor in the gallery (applyEditorFixture, shootEditor,
// writeEditorShots): an editor the UI manager opened, over a fixed scene
// that shows every widget at work: the level meter at half with the
// limiter at 0.8, the four pedals at steps 0 to 3, C4-E4-G4 held on the
// on-screen keyboard, the keys outside the instrument's range veiled; one
// picture per theme (the clavinet's with its pickups), the effects page
// in each of its scenes per theme, and one of the
// offline-rendering notice with two notifications.
// Threads: message
// Failure: writeEditorShots gives false with the reason when a picture
// cannot be written; the layout's own failures end the process.
//     SonavireJuceGUI* editor = ui.createEditor();
//     applyEditorFixture(ui); juce::Image shot = shootEditor(ui, "default");
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace qndl {

class SonavireUIManager;

// Writes the scene into the editor-side copy (values and engine status) and
// announces it.
void applyEditorFixture(SonavireUIManager& ui);
// The open editor in the theme, after the animation has settled.
juce::Image shootEditor(SonavireUIManager& ui, const juce::String& theme);
// The open editor while the host renders offline (12 s so far), with two
// notifications shown.
juce::Image shootEditorOffline(SonavireUIManager& ui);
// "editor_<theme>.png" for each of the six themes and "editor_offline.png".
bool writeEditorShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error);

}  // namespace qndl
