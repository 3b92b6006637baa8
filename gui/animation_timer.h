// SPDX-License-Identifier: GPL-3.0-or-later
// A widget's share of the shared animation timer (AnimationTimer): while
// started, animationTick() is called once per period (40 ms in the editor)
// on the message thread. Destroying a running object stops it.
// Threads: message
// Failure: starting a stopped object, or stopping or destroying a running
// one, while no shared timer exists ends the process.
//     class Fader : public AnimationTimer { void animationTick() override; };
//     fader.startAnimation();   // ticks from the next period on
//     fader.stopAnimation();    // typically from inside animationTick()
#pragma once

namespace qndl {

class AnimationTimerManager;

class AnimationTimer {
public:
    AnimationTimer() = default;
    virtual ~AnimationTimer();
    AnimationTimer(const AnimationTimer&) = delete;
    AnimationTimer& operator=(const AnimationTimer&) = delete;

    virtual void animationTick() = 0;

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return running_; }

private:
    friend class AnimationTimerManager;
    bool running_ = false;
};

}  // namespace qndl
