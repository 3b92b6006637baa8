// SPDX-License-Identifier: GPL-3.0-or-later
// The balloon over the curve point being edited (ControlPointBalloon): a
// BalloonComponent whose content is a bold 14-point label.
// Threads: message
//     auto* balloon = new ControlPointBalloon; balloon->label->setText("1 kHz", juce::dontSendNotification);
#pragma once

#include "gui/balloon_component.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class ControlPointBalloon : public BalloonComponent {
public:
    ControlPointBalloon();
    juce::Label* const label;  // owned through the balloon's content
};

}  // namespace qndl
