// SPDX-License-Identifier: GPL-3.0-or-later
// The preset manager window's content as the editor builds it
// (createPresetManagerWindow). For now an empty stand-in of the
// "presets_manager" panel's size; the preset manager window replaces it.
// Threads: message
//     juce::Component* panel = createPresetManagerWindow(&editorLink);
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class UILink;

// A new preset manager panel for the link; the caller owns it.
juce::Component* createPresetManagerWindow(UILink* parent);

}  // namespace qndl
