// SPDX-License-Identifier: GPL-3.0-or-later
// The host parameter interface (`HostParamInterface`): sets one parameter of
// the real-time all-user-parameters record from a 0..1 position and, for the
// direct engine controls (pedals, pitch bend, wah pedal, mute, strike
// point), posts the matching engine event. MIDI "SetParameter" actions call
// it with the message's channel; host automation with the channel -1.
//
// Positions are on the parameter's 0..1 user scale: a position outside it is
// clamped, a NaN position is refused. In real time the record's value
// levels are only tried: when the message thread holds them the change is
// dropped and counted (`busyDrops`), so the audio thread never waits.
//
// Threads: audio (no lock, no allocation); message
// The audio thread calls it for MIDI, the host's thread of choice for
// automation; outside real time it waits for the record's levels.
//
// Failure: false for an empty reference, a NaN position, a key that does
// not resolve, a busy record, a parameter that is no direct control (the
// value is then set all the same) or an event the engine refused.
#pragma once

#include "midi/engine_event_sink.h"

#include <atomic>

namespace qndl {

class Aup;
class ParamRef;

class HostParamInterface {
public:
    // Both must outlive this object; a null one is a broken invariant.
    HostParamInterface(IEngineEventSink* engine, Aup* realTimeRecord);

    // True only when an engine event was posted and accepted.
    [[nodiscard]] bool setParameter(const ParamRef& ref, float position, int channel, int sampleOffset) noexcept;

    IEngineEventSink* engine() const { return engine_; }
    Aup* realTimeRecord() const { return record_; }
    // Changes dropped because the record was busy in real time.
    unsigned busyDrops() const { return busyDrops_.load(std::memory_order_relaxed); }

private:
    // Locks the record's value levels (levels 0 and 2): tried only in real
    // time. False when they are busy.
    bool lockValues() noexcept;
    void unlockValues() noexcept;

    IEngineEventSink* engine_;
    Aup* record_;
    std::atomic<unsigned> busyDrops_{0};
};

}  // namespace qndl
