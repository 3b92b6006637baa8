// SPDX-License-Identifier: GPL-3.0-or-later
// The shared animation timer: list order, starts and stops inside a tick,
// the interval of the first retain and the fatal misuses.
#include "gui/animation_timer.h"
#include "gui/animation_timer_manager.h"
#include "gui/animation_timer_signal.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qndl {
namespace {

// Logs its ticks and runs an action on each.
struct Probe : AnimationTimer {
    Probe(int id, std::vector<int>& log) : id_(id), log_(log) {}
    void animationTick() override {
        log_.push_back(id_);
        if (onTick) onTick();
    }
    int id_;
    std::vector<int>& log_;
    std::function<void()> onTick;
};

class AnimationTimerTest : public testing::Test {
protected:
    void SetUp() override { AnimationTimerManager::retainInstance(40); }
    void TearDown() override { AnimationTimerManager::releaseInstance(); }
    AnimationTimerManager& manager() { return *AnimationTimerManager::getInstance(); }
    std::vector<int> log_;
};

TEST_F(AnimationTimerTest, StartStopAndTheTimerRunsOnlyWhileNeeded) {
    Probe a(1, log_), b(2, log_);
    EXPECT_FALSE(manager().isTicking());
    a.startAnimation();
    a.startAnimation();  // no second entry
    b.startAnimation();
    EXPECT_EQ(manager().runningCount(), 2u);
    EXPECT_TRUE(manager().isTicking());
    AnimationTimerManager::runOneTick();
    EXPECT_EQ(log_, std::vector<int>({1, 2}));
    a.stopAnimation();
    a.stopAnimation();
    EXPECT_TRUE(manager().isTicking());
    b.stopAnimation();
    EXPECT_FALSE(manager().isTicking());
    {
        Probe c(3, log_);
        c.startAnimation();
    }  // destroyed while running: leaves the list
    EXPECT_EQ(manager().runningCount(), 0u);
}

TEST_F(AnimationTimerTest, ChangesInsideATick) {
    Probe a(1, log_), b(2, log_), c(3, log_), late(4, log_);
    a.onTick = [&] { late.startAnimation(); };  // appended and ticked in this pass
    b.onTick = [&] { b.stopAnimation(); };      // the last entry takes b's place
    a.startAnimation();
    b.startAnimation();
    c.startAnimation();
    AnimationTimerManager::runOneTick();
    // late was appended (1 2 3 4), then b stopped itself: late moved into
    // b's place and was skipped; the pass ended at the list's new end.
    EXPECT_EQ(log_, std::vector<int>({1, 2, 3}));
    ASSERT_EQ(manager().runningCount(), 3u);
    EXPECT_EQ(manager().runningAt(1), &late);
    log_.clear();
    AnimationTimerManager::runOneTick();
    EXPECT_EQ(log_, std::vector<int>({1, 4, 3}));
    a.stopAnimation();
    c.stopAnimation();
    late.stopAnimation();
}

TEST_F(AnimationTimerTest, FirstIntervalIsKept) {
    AnimationTimerManager::retainInstance(100);
    EXPECT_EQ(manager().getIntervalMs(), 40);
    AnimationTimerManager::releaseInstance();
    ASSERT_NE(AnimationTimerManager::getInstance(), nullptr);
}

// Receives ticks through the signal.
struct Receiver : sigslot::HasSlots {
    Receiver(int id, std::vector<int>& log) : id_(id), log_(log) {}
    void slot() { log_.push_back(id_); }
    int id_;
    std::vector<int>& log_;
};

TEST_F(AnimationTimerTest, SignalReachesReceiversInConnectionOrder) {
    AnimationTimerSignal animation;
    Receiver first(1, log_);
    auto second = std::make_unique<Receiver>(2, log_);
    animation.tick.connect(second.get(), &Receiver::slot);
    animation.tick.connect(&first, &Receiver::slot);
    AnimationTimerManager::runOneTick();  // not started: nothing
    EXPECT_TRUE(log_.empty());
    animation.startAnimation();
    AnimationTimerManager::runOneTick();
    second.reset();
    AnimationTimerManager::runOneTick();
    EXPECT_EQ(log_, std::vector<int>({2, 1, 1}));
}

TEST(AnimationTimerDeathTest, MisuseEndsTheProcess) {
    std::vector<int> log;
    EXPECT_DEATH(AnimationTimerManager::releaseInstance(), "plugin/animation_timer:54: failed assertion `0'");
    EXPECT_DEATH(
        {
            Probe p(1, log);
            p.startAnimation();
        },
        "plugin/animation_timer:40: failed assertion `0'");
    EXPECT_DEATH(
        {
            AnimationTimerManager::retainInstance(40);
            Probe p(1, log);
            p.startAnimation();
            AnimationTimerManager::releaseInstance();
        },
        "plugin/animation_timer:56: failed assertion `0'");
    // Stopping or destroying what never ran needs no timer.
    Probe idle(1, log);
    idle.stopAnimation();
}

}  // namespace
}  // namespace qndl
