// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's equaliser and velocity page (EqualizerVelocityPanel),
// built on the main section's "graphic" panel: the equaliser view and the
// velocity view in one place, one of them shown. "btn_eq" shows the
// equaliser; "btn_vel" shows the velocity view on the map it last showed,
// and once shown steps to the next map (note on, note off, sustain pedal,
// round); "btn_reset" resets the shown view's curve. The main window
// remembers which view was shown (preference "equalizer_panel").
// Threads: message
// Failure: a layout without those sections or buttons ends the process
// with the toolkit's text.
//     auto* page = new EqualizerVelocityPanel(&mainLink, main.findSection("graphic", true, false));
//     page->showVelocityOrNextMap();   // page->isVelocityViewShown() == true
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class EqualizerComponent;
class VelocityComponent;

class EqualizerVelocityPanel : public XUISection, public UILink, public juce::Button::Listener {
public:
    EqualizerVelocityPanel(UILink* parent, const XUIElement& section);
    ~EqualizerVelocityPanel() override;

    void paramsChanged(const ParamGroupMask&) override {}
    void buttonClicked(juce::Button* button) override;

    void showEqualizer();
    // The velocity view on its map, or the next map when already shown.
    void showVelocityOrNextMap();
    bool isVelocityViewShown() const;

    EqualizerComponent* equalizerView() const { return equalizerView_.get(); }
    VelocityComponent* velocityView() const { return velocityView_.get(); }
    XUIButton* eqButton() const { return eqButton_.get(); }
    XUIButton* velButton() const { return velButton_.get(); }
    XUIButton* resetButton() const { return resetButton_.get(); }

private:
    std::unique_ptr<XUIButton> eqButton_;
    std::unique_ptr<XUIButton> velButton_;
    std::unique_ptr<XUIButton> resetButton_;
    std::unique_ptr<EqualizerComponent> equalizerView_;
    std::unique_ptr<VelocityComponent> velocityView_;
};

}  // namespace qndl
