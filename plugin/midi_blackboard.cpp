// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/midi_blackboard.h"

#include <utility>

namespace qndl {

// Passes messages between threads by swapping two list pointers under one mutex: record fills the
// list behind front_, and take returns the one just filled.
RtBlackboard::RtBlackboard() : front_(&lists_[0]), back_(&lists_[1]) {
    for (std::vector<TimedMidiMsg>& list : lists_) list.reserve(kCapacity);
}

bool RtBlackboard::record(const MidiMsg& message, double time) noexcept {
    if (!mutex_.tryLock()) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const bool kept = front_->size() < kCapacity;
    if (kept) front_->push_back(TimedMidiMsg{message, time});
    mutex_.unlock();
    if (!kept) dropped_.fetch_add(1, std::memory_order_relaxed);
    return kept;
}

const std::vector<TimedMidiMsg>& RtBlackboard::take() {
    // Needs no lock, as record touches only the front list. clear keeps the capacity, so the list
    // is ready for the audio thread.
    back_->clear();
    {
        ScopedLock lock(mutex_);
        std::swap(front_, back_);
    }
    return *back_;
}

}  // namespace qndl
