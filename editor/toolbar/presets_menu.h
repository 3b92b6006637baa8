// SPDX-License-Identifier: GPL-3.0-or-later
// The presets pop-up menu: the presets that pass the preset filter, by
// instrument (family headings, one submenu per instrument) or in list
// order (with "Bank: " headings for sort key 2), the live library preset
// ticked on top, "(view all presets)" when the filter hides any, and on
// request the "Load FXP" submenu with a file chooser and the recent FXP
// files (preference "RecentFXP", newest first, at most 10).
//
// Threads: message
//
// The menu answers later. Each item keeps its preset's bank and name and
// looks the preset up again at the answer: a preset gone meanwhile gives
// nothing. "(view all presets)" changes the filter itself (both filters
// off, name emptied, lists kept, `changed` emitted). A bad "RecentFXP"
// gives an empty list.
//
//     showPresetsMenu(link, &button, false, [](const Preset* p, const juce::File&) { ... });
//     runPresetsMenu(link, &button);   // the presets button: loads the choice
#pragma once

#include <functional>

namespace juce {
class Component;
class File;
}  // namespace juce

namespace qndl {

class UILink;
struct Preset;

enum : int {
    kPresetsMenuLive = 1,
    kPresetsMenuFirstEntry = 2,
    kPresetsMenuNoMatch = 10000,
    kPresetsMenuViewAll = 10001,
    kPresetsMenuFamilyHeader = 100000,
    kPresetsMenuChooseFxp = 200000,
    kPresetsMenuFirstRecent = 200001,
    kPresetsMenuClearRecent = 299999,
};

// The answer: the chosen library preset (good for the call), or null and,
// with the FXP submenu, the chosen file (none: juce::File()).
using PresetsMenuAnswer = std::function<void(const Preset* preset, const juce::File& fxpFile)>;

void showPresetsMenu(UILink& link, juce::Component* button, bool withFxpSubmenu, PresetsMenuAnswer answer);

// Shows the menu with the FXP submenu and loads the choice: a library
// preset with the freeze filter, an existing FXP file without.
void runPresetsMenu(UILink& link, juce::Component* button);

}  // namespace qndl
