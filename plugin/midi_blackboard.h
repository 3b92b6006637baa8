// SPDX-License-Identifier: GPL-3.0-or-later
// The received-MIDI lists of the editor (`RtBlackboard`): the audio thread
// appends every message it received, with its time, to the front list; the
// timer swaps the lists and hands the back list to the UI manager.
//
// Both lists have room for kCapacity (1024) entries reserved at
// construction and never give it back, so the audio thread never
// allocates: past 1024 entries in one tick further messages are not kept
// for the editor (the engine got them all the same).
//
// Threads: audio (no lock, no allocation); message
// record runs on the audio thread and only tries the mutex (a message that
// meets the timer's swap is not kept, and counted); take runs on the
// message thread and holds the mutex only for the swap.
//
//     RtBlackboard board;
//     board.record(message, engineTime);           // audio thread
//     const auto& received = board.take();          // timer tick
#pragma once

#include "bas/mutex.h"
#include "editor/param_hub.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace qndl {

class RtBlackboard {
public:
    static constexpr size_t kCapacity = 1024;

    RtBlackboard();
    RtBlackboard(const RtBlackboard&) = delete;
    RtBlackboard& operator=(const RtBlackboard&) = delete;

    // Keeps the message for the editor; false when it was not kept (the
    // list full, or the swap in progress).
    bool record(const MidiMsg& message, double time) noexcept;
    // Empties the back list, swaps it with the front one and returns the
    // messages received since the previous call. Good until the next call.
    const std::vector<TimedMidiMsg>& take();

    // Messages not kept since construction.
    unsigned dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    Mutex mutex_;
    std::vector<TimedMidiMsg> lists_[2];
    std::vector<TimedMidiMsg>* front_;
    std::vector<TimedMidiMsg>* back_;
    std::atomic<unsigned> dropped_{0};
};

}  // namespace qndl
