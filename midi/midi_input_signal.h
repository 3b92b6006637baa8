// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI input of one plug-in instance: raw host events in, decoded
// MidiMsg values out to every connected slot, with the event's sample
// offset in the host block.
//
// Threads: audio (no lock, no allocation) for emitRawMessage; message for
// connecting and disconnecting slots (bas/signals.h).
#pragma once

#include "bas/signals.h"
#include "midi/midi_decoder.h"
#include "midi/midi_message.h"

#include <cstddef>
#include <cstdint>

namespace qndl {

class MidiInputSignal : public sigslot::Signal2<const MidiMsg&, unsigned>, private MidiMessageSink {
public:
    MidiInputSignal() = default;

    // Decodes one complete event of `length` bytes (system exclusive whole,
    // from 0xF0 to 0xF7) and emits each message with the sample offset.
    // Never reads past `length`; audio thread, no lock, no allocation.
    void emitRawMessage(const uint8_t* bytes, size_t length, unsigned sampleOffset) noexcept;

    const MidiDecoder& decoder() const { return decoder_; }

private:
    void deliverMidiMessage(const MidiMsg& msg) noexcept override;

    MidiDecoder decoder_;
    unsigned currentOffset_ = 0;
};

}  // namespace qndl
