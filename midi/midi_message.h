// SPDX-License-Identifier: GPL-3.0-or-later
// `MidiMsg`: one MIDI message as the rest of the program sees it, and its
// texts.
//
// The same value serves as a received message and as a mapping pattern:
// in a pattern, channel 255, second byte 255 and number -1 are wildcards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qndl {

class MidiMsg {
public:
    enum Type : uint8_t {
        Invalid = 0,
        Controller = 1,
        Nrpn = 2,
        Rpn = 3,
        PitchBend = 4,
        PitchBendRange = 5,
        Aftertouch = 6,
        ProgramChange = 7,
        Mmc = 8,
        AllNotesOff = 9,
        AllSoundsOff = 10,
        AllControllersOff = 11,
        NoteOn = 12,
        NoteOff = 13,
        NoteAftertouch = 14,
        NoteTuning = 15,
    };

    static constexpr uint8_t kAnyChannel = 255;
    static constexpr uint8_t kAnySecondByte = 255;
    static constexpr int kAnyNumber = -1;
    static constexpr int kTypeCount = 16;
    static constexpr int kMmcCommandCount = 9;

    // The Invalid message.
    MidiMsg() noexcept = default;
    MidiMsg(int type, int number, int value, int bits, int channel) noexcept
        : type(static_cast<uint8_t>(type)),
          channel(static_cast<uint8_t>(channel)),
          bits(static_cast<uint8_t>(bits)),
          number(number),
          value(value) {}

    bool hasChannel() const noexcept;

    // Controllers that exist as Controller messages: 0..31, 64..95, 102..119.
    static bool isMappableController(unsigned n) noexcept;

    // "C-2" for 0, "C3" for 60, "G8" for 127.
    static std::string noteName(int n);

    // Long text ("Controller 7 / Channel1") and short text ("CC7/C1").
    std::string toString() const;
    std::string toShortString() const;

    // Reads the long text; the Invalid message when the text is not one.
    // Runs of white space count as one blank; a text longer than
    // kMaxMidiMsgTextLength is refused without being read, so the work per
    // text is bounded.
    static MidiMsg fromString(const std::string& text);

    // Pattern matching with this message as the pattern: the types are
    // equal and channel, second byte and number match or are wildcards.
    bool matches(const MidiMsg& event) const noexcept;

    // Field by field, every field (used by tests and the mapping order).
    bool operator==(const MidiMsg& other) const = default;

    uint8_t type = Invalid;
    uint8_t secondByte = kAnySecondByte;
    uint8_t channel = kAnyChannel;
    uint8_t bits = 0;
    int32_t number = 0;
    int32_t value = 0;
};

// Bytes of a MIDI message from its first byte; 0 for system exclusive,
// its end byte, 0xFF and data bytes (no fixed length).
int midiMessageLength(uint8_t status) noexcept;

// The longest long text the parser reads ("NRPN Controller 16383 / Channel16"
// has 33 bytes).
inline constexpr size_t kMaxMidiMsgTextLength = 64;

// The name of an MMC command number 0..8 ("Stop" .. "Pause"), or nullptr.
const char* mmcCommandName(int number);

}  // namespace qndl
