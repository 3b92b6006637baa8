// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_message.h"

#include "bas/notices.h"

#include <cstdio>

namespace qndl {
namespace {

// Turns messages into long or short text, tests them against patterns and classifies controller
// numbers and status bytes. Both text forms go through composeText, which picks a template by
// message type, fills in the number and adds the MMC command name and the channel where they
// apply. The name tables are indexed directly, so their order must follow the Type enum, the MMC
// command numbers and the pitch classes.
constexpr const char* kAssertSource = "midimsg";

struct TypeNames {
    const char* longName;
    const char* shortName;
};

// The names carry at most one "%d"-style conversion, for the number.
constexpr TypeNames kTypeNames[MidiMsg::kTypeCount] = {
    {"Invalid", "Invalid"},
    {"Controller %d", "CC%d"},
    {"NRPN Controller %d", "NRPN%d"},
    {"RPN Controller %d", "RPN%d"},
    {"Pitch Bend", "PB"},
    {"Pitch Bend Range", "PBRng"},
    {"Aftertouch", "AT"},
    {"Program Change %d", "PC%d"},
    {"MMC ", "MMC"},
    {"All Notes Off", "AllNOff"},
    {"All Sounds Off", "AllSOff"},
    {"All Controllers Off", "AllCOff"},
    {"Note %03d On", "Note%d"},
    {"Note %03d Off", "Note%dOff"},
    {"Note %03d Aftertouch", "Note%dAT"},
    {"Note %03d Tuning", "Note%dTun"},
};

constexpr const char* kMmcNames[MidiMsg::kMmcCommandCount] = {
    "Stop", "Play", "Deferred Play", "Forward", "Rewind",
    "Rec Start", "Rec Stop", "Rec Ready", "Pause",
};

constexpr const char* kPitchClassNames[12] = {
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
};

// Formats one of the fixed name templates above (never outside text).
std::string formatTemplate(const char* nameTemplate, int argument) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, nameTemplate, argument);
    return buffer;
}

std::string composeText(const MidiMsg& msg, bool shortForm) {
    // The type becomes an index into kTypeNames below, so it must be less than 16.
    QNDL_SPEC_ASSERT(kAssertSource, 118, msg.type < MidiMsg::kTypeCount);
    const TypeNames& names = kTypeNames[msg.type];
    const char* nameTemplate = shortForm ? names.shortName : names.longName;
    std::string text;
    if (std::string(nameTemplate).find('%') != std::string::npos) {
        // Programs count from 0 in MidiMsg and from 1 in text: number 0 reads "Program Change 1",
        // and fromString subtracts the 1 again.
        int argument = msg.type == MidiMsg::ProgramChange ? msg.number + 1 : msg.number;
        text = formatTemplate(nameTemplate, argument);
    } else {
        text = nameTemplate;
    }
    if (msg.type == MidiMsg::Mmc) {
        // No Mmc message outside 0..8 is ever produced; show its number.
        const char* command = mmcCommandName(msg.number);
        text += command ? std::string(command) : std::to_string(msg.number);
    }
    // Channel 0 is shown as 1; the wildcard 255 fails the test and gets no suffix.
    if (msg.channel < 128)
        text += formatTemplate(shortForm ? "/C%d" : " / Channel%d", msg.channel + 1);
    return text;
}

}  // namespace

// MMC and note tuning arrive as system exclusive, whose status byte carries no channel.
bool MidiMsg::hasChannel() const noexcept {
    return type != Invalid && type != Mmc && type != NoteTuning;
}

// The gaps hold the low halves of controllers 0 to 31 (32 to 63), data increment, decrement and
// parameter selection (96 to 101), and the channel mode messages (120 and up).
bool MidiMsg::isMappableController(unsigned n) noexcept {
    return n <= 31 || (n >= 64 && n <= 95) || (n >= 102 && n <= 119);
}

std::string MidiMsg::noteName(int n) {
    int pitchClass = ((n % 12) + 12) % 12;
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "%s%d", kPitchClassNames[pitchClass], n / 12 - 2);
    return buffer;
}

std::string MidiMsg::toString() const { return composeText(*this, false); }

std::string MidiMsg::toShortString() const { return composeText(*this, true); }

// Wildcards count only on the pattern's side. The decoder delivers NRPN messages with kAnyChannel,
// so a pattern for channel 0 does not match them, while one with kAnyChannel does.
bool MidiMsg::matches(const MidiMsg& event) const noexcept {
    return type == event.type && (channel == kAnyChannel || channel == event.channel) &&
           (secondByte == kAnySecondByte || secondByte == event.secondByte) &&
           (number == kAnyNumber || number == event.number);
}

const char* mmcCommandName(int number) {
    if (number < 0 || number >= MidiMsg::kMmcCommandCount) return nullptr;
    return kMmcNames[number];
}

int midiMessageLength(uint8_t status) noexcept {
    if (status < 0x80) return 0;
    if (status < 0xC0) return 3;
    // Program change and channel aftertouch, 0xC0 to 0xDF, carry a single data byte.
    if (status < 0xE0) return 2;
    if (status < 0xF0) return 3;
    switch (status) {
        case 0xF0: return 0;
        case 0xF1: return 2;
        case 0xF2: return 3;
        case 0xF3: return 2;
        case 0xF7: return 0;
        case 0xFF: return 0;
        default: return 1;  // 0xF4..0xF6, 0xF8..0xFE
    }
}

}  // namespace qndl
