// SPDX-License-Identifier: GPL-3.0-or-later
// The record that carries every note, pedal and controller change to the
// synthesis engine. A plain value of fixed layout, copied at every step.
#pragma once

#include <cstdint>

namespace qndl {

class PianoModel;

enum EngineEventType : std::int32_t {
    kEngineEventNoteOn = 0,
    kEngineEventNoteOff = 1,
    kEngineEventSustain = 2,
    kEngineEventSoft = 3,
    kEngineEventSostenuto = 4,
    kEngineEventHarmonic = 5,
    kEngineEventPitchBend = 6,
    kEngineEventWahPedal = 7,
    kEngineEventMute = 8,
    kEngineEventStrikePoint = 9,
    kEngineEventAllNotesOff = 10,
    kEngineEventAllSoundsOff = 11,
    kEngineEventResetControllers = 12,
};

struct EngineEvent {
    std::int32_t type = kEngineEventNoteOn;
    // MIDI channel 0..15; -1 for host automation; 0 for live controllers.
    std::int32_t channel = 0;
    // Note events: the MIDI note after transposition (0..127); else 0.
    std::int32_t note = 0;
    // Velocities normalised to 0..1; controllers in their parameter's units.
    float value = 0.0f;
    // The model in force, stamped by the engine front when it is posted.
    const PianoModel* model = nullptr;
    // Sample offset inside the current host block.
    std::int32_t offset = 0;
};

}  // namespace qndl
