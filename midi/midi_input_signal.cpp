// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_input_signal.h"

namespace qndl {

// Decodes raw MIDI events and emits each resulting message with the sample offset, stored first
// because decode calls deliverMidiMessage.
void MidiInputSignal::emitRawMessage(const uint8_t* bytes, size_t length, unsigned sampleOffset) noexcept {
    currentOffset_ = sampleOffset;
    decoder_.decode(bytes, length, *this);
}

void MidiInputSignal::deliverMidiMessage(const MidiMsg& msg) noexcept { emit(msg, currentOffset_); }

}  // namespace qndl
