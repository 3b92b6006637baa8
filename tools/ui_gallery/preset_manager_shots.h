// SPDX-License-Identifier: GPL-3.0-or-later
// The preset manager window in the gallery (shootPresetManager,
// writePresetManagerShots): its content over the open editor's library,
// sorted by instrument, name or bank, with the live preset's row selected,
// in each theme.
// Threads: message
// Failure: writePresetManagerShots gives false with the reason when a
// picture cannot be written; shootPresetManager gives an empty picture
// when the layout has no preset manager window.
//     juce::Image shot = shootPresetManager(ui, "default", 1);
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace qndl {

class SonavireUIManager;

// The window's content in the theme with that sort key (0 instrument,
// 1 name, 2 bank); the filter's sort key is put back afterwards.
juce::Image shootPresetManager(SonavireUIManager& ui, const juce::String& theme, int sortKey);
// "presets_manager_<theme>.png" for the six themes (by instrument) and
// "presets_manager_by_name.png", "presets_manager_by_bank.png".
bool writePresetManagerShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error);

}  // namespace qndl
