// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's effects page (EffectsPanel), built on the main
// section's "effects" panel. For now a stand-in that stays hidden, so it
// covers none of the main window's controls; the effects page gives it
// its place and its controls.
// Threads: message
//     auto* effects = new EffectsPanel(&mainLink, main.findSection("effects", false, false));
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_element.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class EffectsPanel : public juce::Component, public UILink {
public:
    EffectsPanel(UILink* parent, const XUIElement& section);
    void paramsChanged(const ParamGroupMask&) override {}
    // Stays hidden whatever its owner asks, until it has a place of its own.
    void visibilityChanged() override;
};

}  // namespace qndl
