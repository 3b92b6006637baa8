// SPDX-License-Identifier: GPL-3.0-or-later
// An animation that emits a signal on each tick (AnimationTimerSignal), so
// that a receiver animates without deriving from AnimationTimer.
// Threads: message
//     animation.tick.connect(this, &MyButton::repaintSlot);
//     animation.startAnimation();
#pragma once

#include "bas/signals.h"
#include "gui/animation_timer.h"

namespace qndl {

class AnimationTimerSignal : public AnimationTimer {
public:
    void animationTick() override { tick.emit(); }
    sigslot::Signal0 tick;
};

}  // namespace qndl
