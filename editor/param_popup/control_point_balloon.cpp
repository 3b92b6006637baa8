// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/param_popup/control_point_balloon.h"

namespace qndl {

// Makes an always-on-top balloon that may only sit above its target and has the label as content.
ControlPointBalloon::ControlPointBalloon() : label(new juce::Label({}, {})) {
    setAlwaysOnTop(true);
    label->setFont(juce::Font(14.0f, juce::Font::bold));
    setContentComponent(label, 3);
    setAllowedSides(kAllowAbove);
}

}  // namespace qndl
