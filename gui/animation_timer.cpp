// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/animation_timer.h"

#include "gui/animation_timer_manager.h"

namespace qndl {

// Puts a widget on the shared manager's list and takes it off again, with running_ keeping it from
// being listed twice.
AnimationTimer::~AnimationTimer() { stopAnimation(); }

void AnimationTimer::startAnimation() {
    if (running_) return;
    AnimationTimerManager::requireInstance().add(this);
    running_ = true;
}

void AnimationTimer::stopAnimation() {
    // Lets an idle object be destroyed after the shared manager is gone.
    if (!running_) return;
    AnimationTimerManager::requireInstance().remove(this);
    running_ = false;
}

}  // namespace qndl
