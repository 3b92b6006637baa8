// SPDX-License-Identifier: GPL-3.0-or-later
// The engine front as the MIDI layer's event sink (`EngineFrontSink`): posts
// to `VPiano::postEvent` and carries the real-time flag of the host block
// being handled.
//
// The processor sets the flag from the host's offline state at the start of
// each block, before the block's MIDI is handled: the MIDI road then knows
// the mode of this very block (the engine front itself learns it only when
// the block renders).
//
// Threads: audio (no lock, no allocation); any (atomics only)
// postEvent runs on the audio thread; the flag is read and set on any.
#pragma once

#include "midi/engine_event_sink.h"

#include <atomic>

namespace qndl {

class VPiano;

class EngineFrontSink : public IEngineEventSink {
public:
    // The front must outlive the sink.
    explicit EngineFrontSink(VPiano& front) : front_(front) {}

    bool postEvent(const EngineEvent& event) noexcept override;
    bool isRealTime() const noexcept override { return realTime_.load(std::memory_order_relaxed); }
    void setRealTime(bool realTime) noexcept { realTime_.store(realTime, std::memory_order_relaxed); }

private:
    VPiano& front_;
    std::atomic<bool> realTime_{true};
};

}  // namespace qndl
