// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/action_noise_panel.h"

#include "editor/effects/effect_widgets.h"

namespace qndl {

// Builds the action-noise widgets from their layout section, each tied to its parameter number
// except the exit button, and then applies the theme. Theme changes later take the same two steps:
// the base class first, then the rule for the damper slider.
ActionNoisesSubPanel::ActionNoisesSubPanel(UILink* parent, const XUIElement& section) : XUISection(section) {
    keyNoise_ = addSlider<XUIParamSliderWithFineTune>(*this, parent, section, "key_noise_slider", 64);
    pedalNoise_ = addSlider<XUIParamSlider>(*this, parent, section, "pedal_noise_slider", 63);
    damperNoise_ = addSlider<XUIParamSliderWithFineTune>(*this, parent, section, "damper_noise_slider", 56);
    mute_ = addSlider<XUIParamSliderWithFineTune>(*this, parent, section, "mute_slider", 61);
    exit_ = addButton<XUIButton>(*this, section, "btn_action_noises_exit");
    onOff_ = addButton<XUIParamButton>(*this, section, "btn_action_noises_switch2", parent, 55);
    XUISection::themeChanged();
    applyThemeRule();
}

ActionNoisesSubPanel::~ActionNoisesSubPanel() {
    keyNoise_.reset();
    pedalNoise_.reset();
    damperNoise_.reset();
    mute_.reset();
    exit_.reset();
    onOff_.reset();
}

void ActionNoisesSubPanel::themeChanged() {
    XUISection::themeChanged();
    applyThemeRule();
}

void ActionNoisesSubPanel::applyThemeRule() {
    // The null test lets the rule run while the slider does not exist, as after the destructor's
    // reset.
    if (damperNoise_ != nullptr) damperNoise_->setVisible(getCurrentThemeName() == "clavinet");
}

}  // namespace qndl
