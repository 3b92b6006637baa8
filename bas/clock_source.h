// SPDX-License-Identifier: GPL-3.0-or-later
// The clocks behind every timer of the program: the monotonic tick clock
// (clockTicks, Stopwatch, LoadStopwatch), the coarse process clock
// (coarseClockSeconds) and the wall clock (wallClockTime, for dates).
//
// The real clocks serve unless a test installs a ClockSource of its own
// (tests/support/manual_clock.h), so that rules such as "after 10 s" are
// tested without waiting. Only tests call setClockSource.
//
// Threads: any (atomics only). A source installed by a test must outlive
// every reader and be removed before it is destroyed.
#pragma once

#include <cstdint>
#include <ctime>

namespace qndl {

class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Nanoseconds from an arbitrary origin; never decreases.
    virtual std::uint64_t monotonicTicks() noexcept = 0;
    // Seconds from an arbitrary origin, at the process clock's resolution.
    virtual double coarseSeconds() noexcept = 0;
    // Seconds since the epoch, as std::time gives them.
    virtual std::time_t wallTime() noexcept = 0;
};

// Installs a source (nullptr: the real clocks again); returns the previous
// one (nullptr when the real clocks served).
ClockSource* setClockSource(ClockSource* source);

// The installed source, or nullptr when the real clocks serve.
ClockSource* clockSource() noexcept;

// The wall clock: seconds since the epoch.
std::time_t wallClockTime() noexcept;

}  // namespace qndl
