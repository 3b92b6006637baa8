// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/timing.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qndl;

// Drives one stopwatch through an idle stop, two timed intervals, a scope and a reset, then
// compares the coarse clock with a real sleep. The stopwatch stages share one watch, so each
// expected count builds on the stages before it.
TEST(Stopwatch, AccumulatesIntervalsAndKeepsTheLongest) {
    LoadStopwatch watch;
    watch.stop();  // not running: nothing
    EXPECT_EQ(watch.starts(), 0u);
    EXPECT_EQ(watch.totalTicks(), 0u);

    watch.start();
    EXPECT_TRUE(watch.isRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    watch.stop();
    // Saved now because the next stop replaces lastTicks.
    const std::uint64_t first = watch.lastTicks();
    EXPECT_GE(first * Stopwatch::secondsPerTick(), 0.002);
    watch.start();
    watch.stop();
    EXPECT_FALSE(watch.isRunning());
    EXPECT_EQ(watch.starts(), 2u);
    EXPECT_EQ(watch.totalTicks(), first + watch.lastTicks());
    EXPECT_EQ(watch.longestTicks(), std::max(first, watch.lastTicks()));
    EXPECT_DOUBLE_EQ(watch.totalSeconds(), watch.totalTicks() * 1e-9);
    watch.stop();
    EXPECT_EQ(watch.starts(), 2u);

    {
        StopwatchScope scope(&watch);
        EXPECT_TRUE(watch.isRunning());
        // A null watch is accepted and counts nothing: starts goes from 2 to 3 for the outer scope
        // alone.
        StopwatchScope none(nullptr);
    }
    EXPECT_EQ(watch.starts(), 3u);
    EXPECT_FALSE(watch.isRunning());

    watch.reset();
    EXPECT_EQ(watch.totalTicks(), 0u);
    EXPECT_EQ(watch.starts(), 0u);
}

TEST(CoarseClock, AdvancesWithRealTime) {
    const double start = coarseClockSeconds();
    EXPECT_GT(start, 0.0);
    // Sleeping 30 ms but asking for only 10 ms leaves room for a clock that moves in steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const double later = coarseClockSeconds();
    EXPECT_GE(later, start + 0.01);
    EXPECT_LT(later, start + 5.0);
}
