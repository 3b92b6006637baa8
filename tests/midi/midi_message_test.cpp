// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_message.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace qndl {
namespace {

// Pins down the message type that the mapping code compares, prints and uses as a pattern: its
// defaults, which types have a channel, which controllers can be mapped, the byte length for a
// status, and its texts. Channels are stored from 0 and printed from 1, and 255 in channel or
// secondByte stands for any.
TEST(MidiMsg, DefaultIsInvalidWithWildcardBytes) {
    static_assert(std::is_trivially_copyable_v<MidiMsg>);
    MidiMsg m;
    EXPECT_EQ(m.type, MidiMsg::Invalid);
    EXPECT_EQ(m.secondByte, 255);
    EXPECT_EQ(m.channel, 255);
    EXPECT_EQ(m.bits, 0);
    EXPECT_EQ(m.number, 0);
    EXPECT_EQ(m.value, 0);
    EXPECT_EQ(MidiMsg(MidiMsg::Controller, 7, 1, 7, 0).secondByte, 255);
}

TEST(MidiMsg, HasChannel) {
    for (int t = 0; t < MidiMsg::kTypeCount; ++t) {
        bool expected = t != MidiMsg::Invalid && t != MidiMsg::Mmc && t != MidiMsg::NoteTuning;
        EXPECT_EQ(MidiMsg(t, 0, 0, 0, 0).hasChannel(), expected) << t;
    }
}

TEST(MidiMsg, MappableControllers) {
    // The numbers probe the edges of the ranges 0 to 31, 64 to 95 and 102 to 119. In the MIDI
    // standard 32 to 63 are the low halves of 0 to 31, and 120 to 127 are channel mode messages.
    for (unsigned n : {0u, 31u, 64u, 95u, 102u, 119u}) EXPECT_TRUE(MidiMsg::isMappableController(n)) << n;
    for (unsigned n : {32u, 63u, 96u, 101u, 120u, 127u, 128u})
        EXPECT_FALSE(MidiMsg::isMappableController(n)) << n;
}

TEST(MidiMsg, MessageLength) {
    struct Case {
        // An int, because a uint8_t would be printed as a character, not as a hexadecimal number,
        // when a case fails.
        int status;
        int length;
    };
    for (Case c : {Case{0x80, 3}, Case{0x9F, 3}, Case{0xBF, 3}, Case{0xC5, 2}, Case{0xDF, 2},
                   Case{0xE0, 3}, Case{0xF0, 0}, Case{0xF1, 2}, Case{0xF2, 3}, Case{0xF3, 2},
                   Case{0xF4, 1}, Case{0xF6, 1}, Case{0xF7, 0}, Case{0xF8, 1}, Case{0xFE, 1},
                   Case{0xFF, 0}, Case{0x40, 0}, Case{0x00, 0}})
        EXPECT_EQ(midiMessageLength(static_cast<uint8_t>(c.status)), c.length) << std::hex << c.status;
}

TEST(MidiMsg, NoteNames) {
    EXPECT_EQ(MidiMsg::noteName(0), "C-2");
    EXPECT_EQ(MidiMsg::noteName(1), "C#-2");
    EXPECT_EQ(MidiMsg::noteName(11), "B-2");
    EXPECT_EQ(MidiMsg::noteName(12), "C-1");
    EXPECT_EQ(MidiMsg::noteName(24), "C0");
    // The octave is the note divided by 12, less 2: 60 / 12 - 2 = 3. Note 127 is 10 * 12 + 7,
    // hence G in octave 8.
    EXPECT_EQ(MidiMsg::noteName(60), "C3");
    EXPECT_EQ(MidiMsg::noteName(69), "A3");
    EXPECT_EQ(MidiMsg::noteName(127), "G8");
}

TEST(MidiMsg, LongAndShortTexts) {
    struct Case {
        MidiMsg msg;
        const char* longText;
        const char* shortText;
    };
    // Program numbers are printed from 1 like channels, and a channel of 255 leaves out the
    // suffix. The long form pads notes to three digits, the short form does not. Controller values
    // and bend amounts are not printed.
    const Case cases[] = {
        {MidiMsg(), "Invalid", "Invalid"},
        {MidiMsg(MidiMsg::Controller, 7, 0, 7, 0), "Controller 7 / Channel1", "CC7/C1"},
        {MidiMsg(MidiMsg::Nrpn, 642, 0, 7, 255), "NRPN Controller 642", "NRPN642"},
        {MidiMsg(MidiMsg::Rpn, 0, 0, 7, 3), "RPN Controller 0 / Channel4", "RPN0/C4"},
        {MidiMsg(MidiMsg::PitchBend, 0, 8192, 14, 255), "Pitch Bend", "PB"},
        {MidiMsg(MidiMsg::PitchBendRange, 0, 200, 0, 15), "Pitch Bend Range / Channel16", "PBRng/C16"},
        {MidiMsg(MidiMsg::Aftertouch, 0, 0, 7, 1), "Aftertouch / Channel2", "AT/C2"},
        {MidiMsg(MidiMsg::ProgramChange, 0, 0, 0, 9), "Program Change 1 / Channel10", "PC1/C10"},
        {MidiMsg(MidiMsg::Mmc, 1, 0, 0, 255), "MMC Play", "MMCPlay"},
        {MidiMsg(MidiMsg::Mmc, 2, 0, 0, 255), "MMC Deferred Play", "MMCDeferred Play"},
        {MidiMsg(MidiMsg::AllNotesOff, 0, 0, 0, 0), "All Notes Off / Channel1", "AllNOff/C1"},
        {MidiMsg(MidiMsg::AllSoundsOff, 0, 0, 0, 255), "All Sounds Off", "AllSOff"},
        {MidiMsg(MidiMsg::AllControllersOff, 0, 0, 0, 255), "All Controllers Off", "AllCOff"},
        {MidiMsg(MidiMsg::NoteOn, 60, 0, 7, 255), "Note 060 On", "Note60"},
        {MidiMsg(MidiMsg::NoteOff, 5, 0, 7, 0), "Note 005 Off / Channel1", "Note5Off/C1"},
        {MidiMsg(MidiMsg::NoteAftertouch, 127, 0, 7, 255), "Note 127 Aftertouch", "Note127AT"},
        {MidiMsg(MidiMsg::NoteTuning, 60, 0, 14, 255), "Note 060 Tuning", "Note60Tun"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.msg.toString(), c.longText);
        EXPECT_EQ(c.msg.toShortString(), c.shortText);
    }
}

TEST(MidiMsg, PatternMatchingHonoursWildcardsOnThePatternSide) {
    MidiMsg event(MidiMsg::Controller, 7, 100, 7, 3);
    EXPECT_TRUE(MidiMsg(MidiMsg::Controller, 7, 0, 7, 255).matches(event));
    // Number -1 matches any controller. The pattern's value and bits are both 0 here and the
    // event's are 100 and 7, so neither takes part in the match.
    EXPECT_TRUE(MidiMsg(MidiMsg::Controller, -1, 0, 0, 3).matches(event));
    EXPECT_FALSE(MidiMsg(MidiMsg::Controller, 7, 0, 7, 2).matches(event));
    EXPECT_FALSE(MidiMsg(MidiMsg::Controller, 8, 0, 7, 255).matches(event));
    EXPECT_FALSE(MidiMsg(MidiMsg::NoteOn, 7, 0, 7, 255).matches(event));
    MidiMsg anyNumber(MidiMsg::Controller, -1, 0, 7, 255);
    EXPECT_FALSE(event.matches(anyNumber));  // wildcards count only in the pattern
    MidiMsg selector = event;
    // As a pattern, 4 demands the same second byte, and the event has 255. The other way round,
    // the event's 255 accepts the 4.
    selector.secondByte = 4;
    EXPECT_FALSE(selector.matches(event));
    EXPECT_TRUE(event.matches(selector));
}

TEST(MidiMsgDeath, TextOfAnUnknownTypeIsABrokenInvariant) {
    MidiMsg m;
    m.type = 16;
    EXPECT_DEATH(m.toString(), "midimsg:118: failed assertion");
}

}  // namespace
}  // namespace qndl
