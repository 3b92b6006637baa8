// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/limiter_panel.h"

#include "editor/effects/effect_widgets.h"

namespace qndl {

// Looks up the limiter's five widgets in the layout section and ties the three sliders and the
// switch to parameters 83 to 86. The exit button has no parameter and is only handed out.
LimiterSubPanel::LimiterSubPanel(UILink* parent, const XUIElement& section) : XUISection(section) {
    sharpness_ = addSlider<XUIParamSlider>(*this, parent, section, "limiter_sharpness_slider", 84);
    threshold_ = addSlider<XUIParamSlider>(*this, parent, section, "limiter_threshold_slider", 85);
    gain_ = addSlider<XUIParamSlider>(*this, parent, section, "limiter_gain_slider", 86);
    exit_ = addButton<XUIButton>(*this, section, "btn_limiter_exit");
    onOff_ = addButton<XUIParamButton>(*this, section, "btn_limiter_switch2", parent, 83);
}

// Releases the widgets in a fixed order, sliders first, where plain member destruction would begin
// with the switch.
LimiterSubPanel::~LimiterSubPanel() {
    sharpness_.reset();
    threshold_.reset();
    gain_.reset();
    exit_.reset();
    onOff_.reset();
}

}  // namespace qndl
