// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar in the gallery (toolbarScenes, shootToolbar, shootPresetsMenu,
// writeToolbarShots): over the open editor's main window, the toolbar alone
// in each of its states: A/B (both buttons on, B shown), freeze off, the
// preset manager's button on, the presets button plain (the library
// version), " (modified)" (the editor scene), italic (a preset the library
// does not hold), with the hourglass (a model rebuild running) and with
// the forbidden picture (no model applied yet); and the presets menu by
// instrument as JUCE shows it. Each scene is undone after its picture.
// Threads: message
// Failure: writeToolbarShots gives false with the reason when a picture
// cannot be written; shootPresetsMenu gives an empty picture when no menu
// window appeared.
//     juce::Image shot = shootToolbar(ui, "ab", "default");
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace qndl {

class SonavireUIManager;

// "ab", "freeze", "manager", "plain", "modified", "italic", "hourglass", "forbidden".
const std::vector<juce::String>& toolbarScenes();
// The toolbar of the open editor in that scene and theme.
juce::Image shootToolbar(SonavireUIManager& ui, const juce::String& scene, const juce::String& theme);
// The presets menu sorted by instrument, as opened by the presets button.
juce::Image shootPresetsMenu(SonavireUIManager& ui, const juce::String& theme);
// "toolbar_<scene>_<theme>.png" for every scene in the default and the
// electric themes, and "presets_menu_<theme>.png" for the six themes.
bool writeToolbarShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error);

}  // namespace qndl
