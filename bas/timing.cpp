// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/timing.h"

#include "bas/clock_source.h"

#include <sys/times.h>
#include <time.h>
#include <unistd.h>

namespace qndl {

// Reads the monotonic and the coarse clock, through a ClockSource when one is installed, and times
// intervals on the monotonic one. start() stores a tick and stop() turns the distance from it into
// total, last and longest. The values are separate relaxed atomics, so another thread may see a
// new total beside an old last interval.
std::uint64_t clockTicks() noexcept {
    if (ClockSource* source = clockSource()) return source->monotonicTicks();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<std::uint64_t>(now.tv_nsec);
}

void Stopwatch::start() noexcept {
    startTick_.set(clockTicks());
    starts_.add(1);
    running_.store(true, std::memory_order_relaxed);
}

void Stopwatch::stop() noexcept {
    // The start tick survives a stop, so without this test a second stop() would count the same
    // interval again.
    if (!running_.load(std::memory_order_relaxed)) return;
    const std::uint64_t elapsed = clockTicks() - startTick_.value();
    total_.add(elapsed);
    last_.set(elapsed);
    if (elapsed > longest_.value()) longest_.set(elapsed);
    running_.store(false, std::memory_order_relaxed);
}

void Stopwatch::reset() noexcept {
    for (ProfileCounter* counter : {&startTick_, &total_, &last_, &longest_, &starts_}) counter->reset();
    running_.store(false, std::memory_order_relaxed);
}

namespace {

std::atomic<double> gEngineClock{0.0};

}  // namespace

double engineClockCopy() noexcept { return gEngineClock.load(std::memory_order_relaxed); }

void setEngineClockCopy(double seconds) noexcept { gEngineClock.store(seconds, std::memory_order_relaxed); }

double coarseClockSeconds() noexcept {
    if (ClockSource* source = clockSource()) return source->coarseSeconds();
    static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    tms unused;
    const clock_t ticks = times(&unused);
    // A rate of 100 ticks per second gives 0.01 s per tick.
    const double secondsPerTick = ticksPerSecond > 0 ? 1.0 / static_cast<double>(ticksPerSecond) : 0.01;
    return static_cast<double>(ticks) * secondsPerTick;
}

}  // namespace qndl
