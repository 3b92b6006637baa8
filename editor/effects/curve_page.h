// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's equaliser and velocity-curve page
// (EqualizerVelocityPanel), built on the main section's "graphic" panel.
// For now it shows the panel's themed background and remembers which view
// it shows (the velocity curve or the equaliser), so the main window's
// preference "equalizer_panel" round-trips; the curve page draws the
// curves.
// Threads: message
//     auto* page = new EqualizerVelocityPanel(&mainLink, main.findSection("graphic", true, false));
//     page->showVelocityOrNextMap();   // page->isVelocityViewShown() == true
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_section.h"

namespace qndl {

class EqualizerVelocityPanel : public XUISection, public UILink {
public:
    EqualizerVelocityPanel(UILink* parent, const XUIElement& section);
    void paramsChanged(const ParamGroupMask&) override {}

    // The velocity-curve view (the next curve map when already shown).
    void showVelocityOrNextMap() { velocityShown_ = true; }
    void showEqualizer() { velocityShown_ = false; }
    bool isVelocityViewShown() const { return velocityShown_; }

private:
    bool velocityShown_ = true;
};

}  // namespace qndl
