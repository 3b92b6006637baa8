// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/clock_source.h"

#include <atomic>

namespace qndl {
namespace {

// An atomic pointer selects the clock; while it is null, wall time comes from std::time.
std::atomic<ClockSource*> gClockSource{nullptr};

}  // namespace

ClockSource* setClockSource(ClockSource* source) { return gClockSource.exchange(source, std::memory_order_acq_rel); }

ClockSource* clockSource() noexcept { return gClockSource.load(std::memory_order_acquire); }

std::time_t wallClockTime() noexcept {
    // The pointer is loaded once, so a concurrent exchange cannot turn it null between test and
    // call.
    if (ClockSource* source = clockSource()) return source->wallTime();
    return std::time(nullptr);
}

}  // namespace qndl
