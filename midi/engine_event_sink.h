// SPDX-License-Identifier: GPL-3.0-or-later
// The engine as the MIDI layer sees it (`IEngineEventSink`): something that
// takes engine events and says whether the host renders in real time.
//
// The engine front lives below this layer and knows nothing of it; an
// adapter here (midi/engine_front_sink.h) puts it behind this interface, and
// tests use a recording sink.
//
// Threads: audio (no lock, no allocation); any (atomics only)
// postEvent runs on the audio thread, isRealTime on any.
#pragma once

#include "params/engine/engine_event.h"

namespace qndl {

class IEngineEventSink {
public:
    // Queues the event for the engine; false when it was refused or
    // dropped (the engine disabled, or its lock busy in real time).
    [[nodiscard]] virtual bool postEvent(const EngineEvent& event) noexcept = 0;
    // True while the host renders in real time: then the MIDI road only
    // tries its locks and drops what cannot get them.
    virtual bool isRealTime() const noexcept = 0;

protected:
    ~IEngineEventSink() = default;
};

}  // namespace qndl
