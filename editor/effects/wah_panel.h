// SPDX-License-Identifier: GPL-3.0-or-later
// The wah's panel of the effects page (`WahSubPanel`, section "wahwah"):
// pedal, threshold, mix, rate and depth (79, 80, 78, 81, 82), its on/off
// switch (77) and the exit button, which the page listens to. It listens
// to the hub and to buttons, and does nothing with either.
//
// Threads: message
//
// Failures: a missing widget id ends the process with the toolkit's text.
//
//     WahSubPanel wah(&mainLink, effects.findSection("wahwah", false, false));
#pragma once

#include "editor/main_window/param_button.h"
#include "editor/main_window/param_slider.h"
#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class WahSubPanel : public XUISection, public UILink, public juce::Button::Listener {
public:
    WahSubPanel(UILink* parent, const XUIElement& section);
    ~WahSubPanel() override;

    void buttonClicked(juce::Button*) override {}
    void paramsChanged(const ParamGroupMask&) override {}

    XUIButton* exitButton() const { return exit_.get(); }

private:
    std::unique_ptr<XUIParamSlider> pedal_;
    std::unique_ptr<XUIParamSlider> threshold_;
    std::unique_ptr<XUIParamSlider> mix_;
    std::unique_ptr<XUIParamSlider> rate_;
    std::unique_ptr<XUIParamSlider> depth_;
    std::unique_ptr<XUIButton> exit_;
    std::unique_ptr<XUIParamButton> onOff_;
};

}  // namespace qndl
