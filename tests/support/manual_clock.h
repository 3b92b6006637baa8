// SPDX-License-Identifier: GPL-3.0-or-later
// A clock that a test sets by hand. While it lives it replaces the real
// clocks of the program (bas/clock_source.h): clockTicks, the stopwatches,
// coarseClockSeconds and wallClockTime read it.
//     ManualClock clock;
//     clock.advanceSeconds(10.5);   // every timer now sees 10.5 s more
#pragma once

#include "bas/clock_source.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace qndl::test {

class ManualClock : public ClockSource {
public:
    explicit ManualClock(std::time_t wallStart = 1262304000 /* 2010-01-01 */)
        : wallStart_(wallStart), previous_(setClockSource(this)) {}
    ~ManualClock() override { setClockSource(previous_); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advanceTicks(std::uint64_t ticks) { ticks_.fetch_add(ticks, std::memory_order_relaxed); }
    void advanceSeconds(double seconds) { advanceTicks(static_cast<std::uint64_t>(seconds * 1e9 + 0.5)); }
    double elapsedSeconds() const { return static_cast<double>(ticks_.load(std::memory_order_relaxed)) * 1e-9; }

    std::uint64_t monotonicTicks() noexcept override { return ticks_.load(std::memory_order_relaxed); }
    double coarseSeconds() noexcept override { return elapsedSeconds(); }
    std::time_t wallTime() noexcept override { return wallStart_ + static_cast<std::time_t>(elapsedSeconds()); }

private:
    std::atomic<std::uint64_t> ticks_{0};
    std::time_t wallStart_;
    ClockSource* previous_;
};

}  // namespace qndl::test
