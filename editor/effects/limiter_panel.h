// SPDX-License-Identifier: GPL-3.0-or-later
// The limiter's panel of the effects page (`LimiterSubPanel`, section
// "limiter"): sharpness, threshold and gain (84, 85, 86), its on/off switch
// (83) and the exit button, which the page listens to.
//
// Threads: message
//
// Failures: a missing widget id ends the process with the toolkit's text.
//
//     LimiterSubPanel limiter(&mainLink, effects.findSection("limiter", false, false));
#pragma once

#include "editor/main_window/param_button.h"
#include "editor/main_window/param_slider.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class LimiterSubPanel : public XUISection {
public:
    LimiterSubPanel(UILink* parent, const XUIElement& section);
    ~LimiterSubPanel() override;

    XUIButton* exitButton() const { return exit_.get(); }

private:
    std::unique_ptr<XUIParamSlider> sharpness_;
    std::unique_ptr<XUIParamSlider> threshold_;
    std::unique_ptr<XUIParamSlider> gain_;
    std::unique_ptr<XUIButton> exit_;
    std::unique_ptr<XUIParamButton> onOff_;
};

}  // namespace qndl
