// SPDX-License-Identifier: GPL-3.0-or-later
// Accumulating timers on the monotonic clock, the engine clock copy and the
// coarse process clock. Every clock here can be set by tests through
// bas/clock_source.h.
//
// Threads: any (atomics only); each stopwatch has one writing thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace qndl {

// A counter written by one thread and read by others without a lock.
class ProfileCounter {
public:
    void add(std::uint64_t amount) noexcept {
        value_.store(value_.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
    }
    std::uint64_t value() const noexcept { return value_.load(std::memory_order_relaxed); }
    void set(std::uint64_t value) noexcept { value_.store(value, std::memory_order_relaxed); }
    void reset() noexcept { set(0); }

private:
    std::atomic<std::uint64_t> value_{0};
};

// The monotonic clock in ticks (nanoseconds) from an arbitrary origin; a
// test may replace it (bas/clock_source.h).
std::uint64_t clockTicks() noexcept;

// An accumulating timer. start() records the start tick, counts one start
// and marks it running; stop() adds the elapsed ticks to the total and keeps
// the longest interval (nothing when not running). One thread writes a
// stopwatch; others may read its values at any time (relaxed atomics, so a
// reader sees a recent value, never a torn one).
class Stopwatch {
public:
    void start() noexcept;
    void stop() noexcept;
    void reset() noexcept;

    bool isRunning() const noexcept { return running_.load(std::memory_order_relaxed); }
    std::uint64_t totalTicks() const noexcept { return total_.value(); }
    std::uint64_t lastTicks() const noexcept { return last_.value(); }
    std::uint64_t longestTicks() const noexcept { return longest_.value(); }
    std::uint64_t starts() const noexcept { return starts_.value(); }
    double totalSeconds() const noexcept { return static_cast<double>(totalTicks()) * secondsPerTick(); }

    static double secondsPerTick() noexcept { return 1e-9; }

private:
    ProfileCounter startTick_;
    ProfileCounter total_;
    ProfileCounter last_;
    ProfileCounter longest_;
    ProfileCounter starts_;
    std::atomic<bool> running_{false};
};

// Times its own life on a stopwatch; a null stopwatch times nothing.
class StopwatchScope {
public:
    explicit StopwatchScope(Stopwatch* stopwatch) noexcept : stopwatch_(stopwatch) {
        if (stopwatch_) stopwatch_->start();
    }
    ~StopwatchScope() {
        if (stopwatch_) stopwatch_->stop();
    }
    StopwatchScope(const StopwatchScope&) = delete;
    StopwatchScope& operator=(const StopwatchScope&) = delete;

private:
    Stopwatch* stopwatch_;
};

// The timer the host-block renderer keeps for its load measurement.
class LoadStopwatch : public Stopwatch {};

// The engine clock (seconds) published after every host block for readers
// on other threads.
double engineClockCopy() noexcept;
void setEngineClockCopy(double seconds) noexcept;

// Elapsed real time in seconds from the process clock ticks (0.01 s per
// tick when the system gives no tick rate), from an arbitrary origin.
double coarseClockSeconds() noexcept;

}  // namespace qndl
