// SPDX-License-Identifier: GPL-3.0-or-later
// The action-noise panel of the effects page (`ActionNoisesSubPanel`,
// section "action_noises"): key release noise, pedal noise, damper noise
// and mute (64, 63, 56, 61; the three with a per-note curve are fine-tune
// sliders, so their pop-up offers the note editor), its on/off switch (55)
// and the exit button, which the page listens to. The damper-noise slider
// is shown only while the theme is named exactly "clavinet" (where it
// reads "Hammer Stickiness"); it keeps its place under every theme.
//
// Threads: message
//
// Failures: a missing widget id ends the process with the toolkit's text.
//
//     ActionNoisesSubPanel noises(&mainLink, effects.findSection("action_noises", false, false));
#pragma once

#include "editor/main_window/fine_tune_param_slider.h"
#include "editor/main_window/param_button.h"
#include "editor/main_window/param_slider.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class ActionNoisesSubPanel : public XUISection {
public:
    ActionNoisesSubPanel(UILink* parent, const XUIElement& section);
    ~ActionNoisesSubPanel() override;

    void themeChanged() override;

    XUIButton* exitButton() const { return exit_.get(); }
    XUIParamSliderWithFineTune* damperNoiseSlider() const { return damperNoise_.get(); }

private:
    void applyThemeRule();

    std::unique_ptr<XUIParamSliderWithFineTune> keyNoise_;
    std::unique_ptr<XUIParamSlider> pedalNoise_;
    std::unique_ptr<XUIParamSliderWithFineTune> damperNoise_;
    std::unique_ptr<XUIParamSliderWithFineTune> mute_;
    std::unique_ptr<XUIButton> exit_;
    std::unique_ptr<XUIParamButton> onOff_;
};

}  // namespace qndl
