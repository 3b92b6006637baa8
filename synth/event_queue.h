// SPDX-License-Identifier: GPL-3.0-or-later
// The engine event queue (`SynthEventQueue`): producers append to an
// incoming list under a short-held mutex; once per host block the audio
// thread exchanges it with its processing list and sorts that by offset,
// so events are taken from the back in time order (equal offsets in the
// order they were posted). Events the audio thread left in the processing
// list (held back to spread note starts) stay in it, overdue, ahead of the
// new ones, in their order. The incoming list holds 512 entries; neither
// list grows.
//
// Threads: message; audio (no allocation; in real time only a try-lock)
// append and clear may run on any thread and take the queue's mutex, held
// for one bounded copy (never while anything renders); the audio thread's
// swap in real time only tries it, so a producer holding it delays its
// events by one host block and never makes the audio thread wait. The
// processing list belongs to the audio thread between swaps.
// A full incoming list drops further events (append returns false).
//     queue.append(event);             // any thread
//     queue.swapAndSort(!realTime);    // audio thread, start of a host block
//     while (!queue.empty()) use(queue.popEarliest());
#pragma once

#include "bas/mutex.h"
#include "params/engine/engine_event.h"

#include <cstdint>
#include <vector>

namespace qndl {

struct QueuedEngineEvent {
    std::uint32_t sequence = 0;
    EngineEvent event;
};

class SynthEventQueue {
public:
    SynthEventQueue();

    [[nodiscard]] bool append(const EngineEvent& event) noexcept;
    // Empties both lists; the sequence counter keeps counting.
    void clear() noexcept;
    // Processing list <- what it still holds (at offset -1) and the
    // incoming list, sorted by descending (offset, sequence). Unless it may
    // wait, a busy mutex leaves the incoming list for the next call (false)
    // and only marks what is still held as overdue.
    bool swapAndSort(bool mayWait) noexcept;

    bool empty() const noexcept { return processing_.empty(); }
    const EngineEvent& earliest() const noexcept { return processing_.back().event; }
    EngineEvent popEarliest() noexcept;
    // The front of the processing list is in descending order.
    bool frontIsOrdered() const noexcept;
    std::size_t waiting() const noexcept { return processing_.size(); }
    Mutex& mutex() noexcept { return mutex_; }

private:
    Mutex mutex_{false, LockRank::kEventQueue};
    std::uint32_t nextSequence_ = 0;
    std::vector<QueuedEngineEvent> incoming_;
    std::vector<QueuedEngineEvent> processing_;
};

}  // namespace qndl
