// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_decoder.h"

#include "bas/notices.h"

#include <atomic>

namespace qndl {

namespace {

// Decodes raw MIDI events one at a time and hands the resulting messages to a sink. decode
// branches on the status byte and passes control changes and system exclusive to their own
// methods. Selecting an RPN or NRPN takes two events, so decode stores the start of an event after
// handling it, and selectParameterNumber compares the next one with it. The selected number then
// decides what controller 6 delivers. Clock bytes seen inside note events are only recorded during
// decoding and printed when reportPendingMidiWarnings runs.
constexpr int kNullParameterNumber = 16383;

// One warning per kind (note on, note off) in the life of the process. The
// audio thread only records the bytes; reportPendingMidiWarnings prints
// them on the message thread (a notice formats text and writes to stderr).
struct ClockWarning {
    std::atomic<int> count{0};
    std::atomic<uint32_t> bytes{0};
    std::atomic<bool> pending{false};
};
ClockWarning noteOnClockWarnings;
ClockWarning noteOffClockWarnings;

void warnAboutClockByte(const uint8_t* bytes, size_t length, ClockWarning& warning) noexcept {
    if (bytes[1] != 0xF8 && bytes[2] != 0xF8) return;
    // The first event sees the old count 0 and goes on; the second sees 1 and stops. The pending
    // flag cannot set this limit, because report clears it.
    if (warning.count.fetch_add(1) >= 1) return;
    // A note event has three bytes; the fourth shown is 0 when absent.
    const uint32_t fourth = length > 3 ? bytes[3] : 0;
    warning.bytes.store(uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | fourth,
                        std::memory_order_relaxed);
    // The release store pairs with the acquire exchange in report, so a thread that sees the flag
    // also sees the bytes stored above.
    warning.pending.store(true, std::memory_order_release);
}

void report(ClockWarning& warning) {
    if (!warning.pending.exchange(false, std::memory_order_acquire)) return;
    const uint32_t b = warning.bytes.load(std::memory_order_relaxed);
    warningNotice("UNEXPECTED midi clock message %02x %02x %02x %02x ! Please report that issue to us",
                  b >> 24, (b >> 16) & 0xFF, (b >> 8) & 0xFF, b & 0xFF);
}

}  // namespace

void reportPendingMidiWarnings() {
    report(noteOnClockWarnings);
    report(noteOffClockWarnings);
}

void MidiDecoder::deliver(MidiMessageSink& sink, int type, int number, int value, int bits,
                          int channel) noexcept {
    MidiMsg msg(type, number, value, bits, channel);
    msg.secondByte = static_cast<uint8_t>(secondByte_ & 0xFF);
    sink.deliverMidiMessage(msg);
}

void MidiDecoder::decode(const uint8_t* bytes, size_t length, MidiMessageSink& sink) noexcept {
    if (bytes == nullptr || length == 0) return;
    const uint8_t s = bytes[0];
    // System exclusive gets 0 here and so counts as complete; decodeSystemExclusive checks the
    // real length itself. A two-byte note on fails, since 2 < 3, and delivers nothing.
    const int fixedLength = midiMessageLength(s);
    // The caller promises a whole message; a shorter one is ignored.
    const bool complete = length >= static_cast<size_t>(fixedLength);
    const int channel = s & 0x0F;

    if (complete) {
        switch (s & 0xF0) {
            case 0xB0:
                decodeControlChange(bytes, sink);
                break;
            case 0x90:
                warnAboutClockByte(bytes, length, noteOnClockWarnings);
                if ((bytes[2] & 0x7F) > 0)
                    deliver(sink, MidiMsg::NoteOn, bytes[1] & 0x7F, bytes[2] & 0x7F, 7, channel);
                else
                    deliver(sink, MidiMsg::NoteOff, bytes[1] & 0x7F, 0, 7, channel);
                break;
            case 0x80:
                warnAboutClockByte(bytes, length, noteOffClockWarnings);
                deliver(sink, MidiMsg::NoteOff, bytes[1] & 0x7F, bytes[2] & 0x7F, 7, channel);
                break;
            case 0xC0:
                deliver(sink, MidiMsg::ProgramChange, bytes[1] & 0x7F, 0, 0, channel);
                break;
            case 0xE0:
                // The low seven bits come first: data bytes 0 and 64 give 0 + 128 * 64 = 8192, the
                // centre of the 14-bit range.
                deliver(sink, MidiMsg::PitchBend, 0, (bytes[1] & 0x7F) + 128 * (bytes[2] & 0x7F), 14,
                        channel);
                break;
            case 0xA0:
                deliver(sink, MidiMsg::NoteAftertouch, bytes[1] & 0x7F, bytes[2] & 0x7F, 7, channel);
                break;
            case 0xD0:
                deliver(sink, MidiMsg::Aftertouch, 0, bytes[1] & 0x7F, 7, channel);
                break;
            default:
                if (s == 0xF0) decodeSystemExclusive(bytes, length, sink);
                break;  // system common and real time: nothing
        }
    }

    // This must follow the switch, because selectParameterNumber still needs the previous event
    // there. Incomplete and ignored events are stored too, so one that falls between two selection
    // controllers breaks the pair.
    lastStatus_ = s;
    lastData1_ = fixedLength >= 2 && length >= 2 ? bytes[1] : 0;
    lastData2_ = fixedLength >= 3 && length >= 3 ? bytes[2] : 0;
}

void MidiDecoder::decodeControlChange(const uint8_t* bytes, MidiMessageSink& sink) noexcept {
    const int channel = bytes[0] & 0x0F;
    const int k = bytes[1] & 0x7F;
    const int d2 = bytes[2] & 0x7F;
    if (k >= 123) {
        deliver(sink, MidiMsg::AllNotesOff, 0, 0, 0, channel);
    } else if (k == 120) {
        deliver(sink, MidiMsg::AllSoundsOff, 0, 0, 0, channel);
    } else if (k == 121) {
        deliver(sink, MidiMsg::AllControllersOff, 0, 0, 0, channel);
    } else if (k == 6) {
        // RPN 0 is the pitch bend range in semitones, so a data value of 2 is delivered as 200
        // cents. Any other RPN, or no selection at all, delivers nothing.
        if (rpnNumber_ == -1 && nrpnNumber_ != -1)
            deliver(sink, MidiMsg::Nrpn, nrpnNumber_, d2, 7, MidiMsg::kAnyChannel);
        else if (rpnNumber_ == 0)
            deliver(sink, MidiMsg::PitchBendRange, 0, d2 * 100, 0, channel);
    } else if (k >= 98 && k <= 101) {
        selectParameterNumber(bytes);
    } else if (MidiMsg::isMappableController(static_cast<unsigned>(k))) {
        deliver(sink, MidiMsg::Controller, k, d2, 7, channel);
    }
}

// A selection counts only when its second controller directly follows the
// first on the same channel; the number is first value * 128 + second value.
void MidiDecoder::selectParameterNumber(const uint8_t* bytes) noexcept {
    if (bytes[0] != lastStatus_) return;
    const int k = bytes[1] & 0x7F;
    const int d2 = bytes[2] & 0x7F;
    const int previousController = lastData1_ & 0x7F;
    const int previousValue = lastData2_ & 0x7F;
    if (k == 101 && previousController == 100) {
        rpnNumber_ = previousValue * 128 + d2;
        // Each selection clears the other kind, so at most one number is set; the controller 6
        // branch relies on this.
        nrpnNumber_ = -1;
    } else if (k == 99 && previousController == 98) {
        nrpnNumber_ = previousValue * 128 + d2;
        rpnNumber_ = -1;
    }
    // Two values of 127 give 127 * 128 + 127 = 16383, the MIDI null number. It ends the selection,
    // so later data entry has no target.
    if (rpnNumber_ == kNullParameterNumber || nrpnNumber_ == kNullParameterNumber) {
        rpnNumber_ = -1;
        nrpnNumber_ = -1;
    }
}

// Only universal real-time messages for all devices (F0 7F 7F ...): MMC
// commands and single-note tuning changes. Every byte looked at lies
// inside the event.
void MidiDecoder::decodeSystemExclusive(const uint8_t* bytes, size_t length,
                                        MidiMessageSink& sink) noexcept {
    if (length < 5 || bytes[1] != 0x7F || bytes[2] != 0x7F) return;
    if (bytes[3] == 0x06) {
        const int command = bytes[4];
        // Commands count from 1 in the event and from 0 in MidiMsg: command 2 becomes number 1,
        // "Play".
        if (command >= 1 && command <= MidiMsg::kMmcCommandCount)
            deliver(sink, MidiMsg::Mmc, command - 1, 0, 0, MidiMsg::kAnyChannel);
        return;
    }
    if (bytes[3] != 0x08 || bytes[4] != 0x02 || length < 7) return;
    const size_t count = bytes[6] & 0x7F;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 7 + 4 * i;
        // The count is only the sender's claim, so an entry that would not fit ends the loop. With
        // length 12 and count 2, the second entry fails because 11 + 4 > 12; the first stays
        // delivered.
        if (at + 4 > length) return;
        const uint8_t* entry = bytes + at;
        // Three 0x7F bytes mean "no change" for this note in the MIDI tuning format.
        if (entry[1] == 0x7F && entry[2] == 0x7F && entry[3] == 0x7F) continue;
        deliver(sink, MidiMsg::NoteTuning, entry[0], (entry[1] * 128 + entry[2]) * 128 + entry[3], 14,
                MidiMsg::kAnyChannel);
    }
}

}  // namespace qndl
