// SPDX-License-Identifier: GPL-3.0-or-later
// An engine for the MIDI and plug-in tests (`RecordingEngine`): keeps the
// events it is given in a fixed array (so posting allocates nothing) and
// says real time or not as the test sets it.
#pragma once

#include "midi/engine_event_sink.h"

#include <array>

namespace qndl::test {

class RecordingEngine : public IEngineEventSink {
public:
    static constexpr unsigned kCapacity = 4096;

    bool postEvent(const EngineEvent& event) noexcept override {
        if (!accept || count >= kCapacity) return false;
        events[count++] = event;
        return true;
    }
    bool isRealTime() const noexcept override { return realTime; }

    const EngineEvent& last() const { return events[count - 1]; }
    void clear() { count = 0; }

    std::array<EngineEvent, kCapacity> events{};
    unsigned count = 0;
    bool realTime = true;
    bool accept = true;
};

}  // namespace qndl::test
