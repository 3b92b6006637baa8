// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the host's raw MIDI bytes into MidiMsg values.
//
// The decoder keeps the little state that parameter-number selection
// needs (the previous event and the selected RPN or NRPN) and hands each
// message it produces to a sink. It never reads beyond the event's length,
// allocates nothing and takes no lock: it runs on the audio thread.
//
// Threads: audio (no lock, no allocation).
#pragma once

#include "midi/midi_message.h"

#include <cstddef>
#include <cstdint>

namespace qndl {

// Prints the warnings the decoder recorded on the audio thread (a note
// event carrying a MIDI clock byte, once per kind in the process). The
// MIDI filter calls it from its timer work, on the message thread.
void reportPendingMidiWarnings();

class MidiMessageSink {
public:
    virtual void deliverMidiMessage(const MidiMsg& msg) noexcept = 0;

protected:
    ~MidiMessageSink() = default;
};

class MidiDecoder {
public:
    // Decodes one complete event of `length` bytes (system exclusive from
    // 0xF0 to its closing 0xF7) and delivers 0 or more messages.
    void decode(const uint8_t* bytes, size_t length, MidiMessageSink& sink) noexcept;

    int rpnNumber() const noexcept { return rpnNumber_; }
    int nrpnNumber() const noexcept { return nrpnNumber_; }
    uint8_t lastStatus() const noexcept { return lastStatus_; }
    uint8_t lastData1() const noexcept { return lastData1_; }
    uint8_t lastData2() const noexcept { return lastData2_; }

private:
    void decodeControlChange(const uint8_t* bytes, MidiMessageSink& sink) noexcept;
    void selectParameterNumber(const uint8_t* bytes) noexcept;
    void decodeSystemExclusive(const uint8_t* bytes, size_t length, MidiMessageSink& sink) noexcept;
    void deliver(MidiMessageSink& sink, int type, int number, int value, int bits, int channel) noexcept;

    uint8_t lastStatus_ = 0;
    uint8_t lastData1_ = 0;
    uint8_t lastData2_ = 0;
    int rpnNumber_ = -1;
    int nrpnNumber_ = -1;
    // Its low byte goes into the second byte of every message.
    int secondByte_ = -1;
};

}  // namespace qndl
