// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/wah_panel.h"

#include "editor/effects/effect_widgets.h"

namespace qndl {

// Binds each slider and the switch to the parameter number passed with it; the exit button gets
// none, so it acts only through its listeners. The destructor releases the widgets in declaration
// order, while implicit destruction would take them in reverse, and does so before the base
// classes go.
WahSubPanel::WahSubPanel(UILink* parent, const XUIElement& section) : XUISection(section), UILink(parent) {
    pedal_ = addSlider<XUIParamSlider>(*this, parent, section, "wah_slider", 79);
    threshold_ = addSlider<XUIParamSlider>(*this, parent, section, "wah_sensitivity", 80);
    mix_ = addSlider<XUIParamSlider>(*this, parent, section, "wah_mix", 78);
    rate_ = addSlider<XUIParamSlider>(*this, parent, section, "wah_lfo_rate", 81);
    depth_ = addSlider<XUIParamSlider>(*this, parent, section, "wah_depth", 82);
    exit_ = addButton<XUIButton>(*this, section, "wah_exit");
    onOff_ = addButton<XUIParamButton>(*this, section, "wah_switch2", parent, 77);
}

WahSubPanel::~WahSubPanel() {
    pedal_.reset();
    threshold_.reset();
    mix_.reset();
    rate_.reset();
    depth_.reset();
    exit_.reset();
    onOff_.reset();
}

}  // namespace qndl
