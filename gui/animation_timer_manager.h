// SPDX-License-Identifier: GPL-3.0-or-later
// The one timer behind every animation of the editor
// (AnimationTimerManager): a process-wide instance, reference counted,
// whose juce::Timer runs only while at least one AnimationTimer is started.
// Periods in milliseconds; the interval of the first retain is kept.
// Threads: message
// Failure: releasing with no instance, or the last release while an
// animation still runs, ends the process.
//     AnimationTimerManager::retainInstance(40);    // editor start-up
//     ... widgets start and stop their animations ...
//     AnimationTimerManager::releaseInstance();     // editor teardown
#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <vector>

namespace qndl {

class AnimationTimer;

class AnimationTimerManager : private juce::Timer {
public:
    static void retainInstance(int intervalMs);
    static void releaseInstance();
    // The instance, or null.
    static AnimationTimerManager* getInstance();
    // The instance; ends the process when there is none.
    static AnimationTimerManager& requireInstance();

    // One pass over the running animations, as the timer makes it. Tests
    // and tools step animations with it instead of waiting.
    static void runOneTick();

    int getIntervalMs() const { return interval_; }
    size_t runningCount() const { return running_.size(); }
    AnimationTimer* runningAt(size_t index) const { return running_[index]; }
    bool isTicking() const { return isTimerRunning(); }

private:
    friend class AnimationTimer;
    explicit AnimationTimerManager(int intervalMs);
    ~AnimationTimerManager() override;

    void add(AnimationTimer* timer);
    void remove(AnimationTimer* timer);
    void timerCallback() override;

    static constexpr uint32_t kAlive = 0x84ea0389u;
    static constexpr uint32_t kDead = 0x7bea0389u;
    uint32_t guard_ = kAlive;
    std::vector<AnimationTimer*> running_;
    int interval_;
    int references_ = 0;
};

}  // namespace qndl
