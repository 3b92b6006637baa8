// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_message.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Checks how texts are parsed into messages, first with a table of single texts, then at the
// length limit, then by printing messages and reading them back. A text that is refused has to
// give a message equal to a default one. The parser reads the long form only, so the short texts
// that messages also print are refused.
struct ParseCase {
    const char* text;
    MidiMsg expected;
};

MidiMsg m(int type, int number, int value, int bits, int channel) {
    return MidiMsg(type, number, value, bits, channel);
}

// Comparing with a whole default message, not just its type, also catches a failed parse that
// leaves a number or channel behind.
const MidiMsg kInvalid{};

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, ReadsTheLongForm) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(MidiMsg::fromString(c.text), c.expected) << '"' << c.text << '"';
}

// Case does not matter, and the blank inside names such as Pitch Bend may be missing. Blanks in
// front are accepted for Controller but refused for Note and MMC, and text left over at the end is
// refused. Channels 1 to 16 and programs 1 to 128 are stored one lower. Plain controllers must be
// mappable, so 38 and 120 fail, while RPN Controller 120 passes. MMC and Tuning take no channel.
// Numbers too large for an int are refused, not wrapped round.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTable,
    testing::Values(
        ParseCase{"Controller 7 / Channel1", m(MidiMsg::Controller, 7, 0, 7, 0)},
        ParseCase{"controler 7/c1", m(MidiMsg::Controller, 7, 0, 7, 0)},
        ParseCase{"CONTROLLER 7/Ch 1", m(MidiMsg::Controller, 7, 0, 7, 0)},
        ParseCase{"Controller 7 /Chann16", m(MidiMsg::Controller, 7, 0, 7, 15)},
        ParseCase{"Controller 64", m(MidiMsg::Controller, 64, 0, 7, 255)},
        ParseCase{"  Controller 64", m(MidiMsg::Controller, 64, 0, 7, 255)},
        ParseCase{"Controller 7 ", kInvalid},
        ParseCase{"Controller 7 / Channel 0", kInvalid},
        ParseCase{"Controller 7 / Channel 17", kInvalid},
        ParseCase{"Controller 120", kInvalid},
        ParseCase{"Controller 38", kInvalid},
        ParseCase{"RPN Controller 120", m(MidiMsg::Rpn, 120, 0, 7, 255)},
        ParseCase{"nrpn controller 642 / Channel3", m(MidiMsg::Nrpn, 642, 0, 7, 2)},
        ParseCase{"Pitch Bend", m(MidiMsg::PitchBend, 0, 8192, 14, 255)},
        ParseCase{"pitchbend / C2", m(MidiMsg::PitchBend, 0, 8192, 14, 1)},
        ParseCase{"Pitch Bend Range", m(MidiMsg::PitchBendRange, 0, 0, 0, 255)},
        ParseCase{"Aftertouch / Channel5", m(MidiMsg::Aftertouch, 0, 0, 7, 4)},
        ParseCase{"Program Change 0", kInvalid},
        ParseCase{"Program Change 1 / Channel10", m(MidiMsg::ProgramChange, 0, 0, 0, 9)},
        ParseCase{"Program Change 128", m(MidiMsg::ProgramChange, 127, 0, 0, 255)},
        ParseCase{"Program Change 129", kInvalid},
        ParseCase{"MMC Play", m(MidiMsg::Mmc, 1, 0, 0, 255)},
        ParseCase{"MMCPlay", m(MidiMsg::Mmc, 1, 0, 0, 255)},
        ParseCase{"MMC Rec Start", m(MidiMsg::Mmc, 5, 0, 0, 255)},
        ParseCase{"mmc recready", m(MidiMsg::Mmc, 7, 0, 0, 255)},
        ParseCase{"MMC Deferred Play", m(MidiMsg::Mmc, 2, 0, 0, 255)},
        ParseCase{"MMC Rec Start / Channel1", kInvalid},
        ParseCase{"MMC Fast", kInvalid},
        ParseCase{"MMC", kInvalid},
        ParseCase{" MMC Play", kInvalid},
        ParseCase{"Note 060 On", m(MidiMsg::NoteOn, 60, 0, 7, 255)},
        ParseCase{"Note 60 Off / Channel2", m(MidiMsg::NoteOff, 60, 0, 7, 1)},
        ParseCase{"note 127 aftertouch", m(MidiMsg::NoteAftertouch, 127, 0, 7, 255)},
        ParseCase{"Note 60 Tuning", m(MidiMsg::NoteTuning, 60, 1000, 14, 255)},
        ParseCase{"Note 60 Tuning / C1", kInvalid},
        ParseCase{"Note 128 On", kInvalid},
        ParseCase{" Note 60 On", kInvalid},
        ParseCase{"Note 99999999999 On", kInvalid},
        ParseCase{"CC7", kInvalid},
        ParseCase{"PB", kInvalid},
        ParseCase{"AT", kInvalid},
        ParseCase{"PC1", kInvalid},
        ParseCase{"Note60", kInvalid},
        ParseCase{"CC7/C1", kInvalid},
        ParseCase{"All Notes Off", kInvalid},
        ParseCase{"All Sounds Off / Channel1", kInvalid},
        ParseCase{"All Controllers Off", kInvalid},
        ParseCase{"Invalid", kInvalid},
        ParseCase{"", kInvalid},
        ParseCase{"Controller 7 / Channel1%n%s", kInvalid},
        // Runs of white space count as one blank.
        ParseCase{"Controller\t\t7   /   Channel\t2", m(MidiMsg::Controller, 7, 0, 7, 1)},
        ParseCase{"MMC Deferred    Play", m(MidiMsg::Mmc, 2, 0, 0, 255)},
        ParseCase{"Note 60 On / Channel99999999999", kInvalid},
        ParseCase{"Note 60 On / Chann", kInvalid},
        ParseCase{"Note 60 On / Cha1", kInvalid},
        ParseCase{"Note 60 On / Channe1", kInvalid},
        ParseCase{"Note 60 On // C1", kInvalid},
        ParseCase{"/C1", kInvalid}));

// The length bound: blanks a text may carry count, even when they would
// collapse; nothing beyond the bound is read.
TEST(MidiMsgText, TextsAboveTheBoundAreRefusedUnread) {
    const std::string head = "Controller";
    const std::string tail = "64";
    // The head has 10 characters and the tail 2, so the limit less 12 blanks fills the text
    // exactly to the limit.
    const std::string atBound = head + std::string(kMaxMidiMsgTextLength - head.size() - tail.size(), ' ') + tail;
    ASSERT_EQ(atBound.size(), kMaxMidiMsgTextLength);
    EXPECT_EQ(MidiMsg::fromString(atBound), m(MidiMsg::Controller, 64, 0, 7, 255));
    // One more blank makes the text one character too long. It would collapse to the same words,
    // so only the length can be the cause of the refusal.
    EXPECT_EQ(MidiMsg::fromString(head + " " + atBound.substr(head.size())), kInvalid);
    EXPECT_EQ(MidiMsg::fromString(std::string(1000000, ' ')), kInvalid);
}

// The long text reads back as the same type, number and channel, with the
// value and bits that the parser gives.
TEST(MidiMsgParse, LongTextRoundTrip) {
    // The list takes in the lowest and highest numbers of several types, such as controllers 0 and
    // 119 and program 127, and channels with and without a suffix.
    const MidiMsg messages[] = {
        m(MidiMsg::Controller, 0, 5, 7, 0),      m(MidiMsg::Controller, 119, 0, 7, 255),
        m(MidiMsg::Nrpn, 16000, 3, 7, 255),      m(MidiMsg::Rpn, 0, 0, 7, 15),
        m(MidiMsg::PitchBend, 0, 100, 14, 3),    m(MidiMsg::PitchBendRange, 0, 200, 0, 0),
        m(MidiMsg::Aftertouch, 0, 9, 7, 255),    m(MidiMsg::ProgramChange, 127, 0, 0, 1),
        m(MidiMsg::Mmc, 0, 0, 0, 255),           m(MidiMsg::Mmc, 8, 0, 0, 255),
        m(MidiMsg::NoteOn, 0, 64, 7, 9),         m(MidiMsg::NoteOff, 127, 3, 7, 255),
        m(MidiMsg::NoteAftertouch, 42, 1, 7, 4), m(MidiMsg::NoteTuning, 60, 983040, 14, 255),
    };
    for (const MidiMsg& msg : messages) {
        MidiMsg back = MidiMsg::fromString(msg.toString());
        // Value and bits are left out of the comparison because the text does not carry the
        // original value.
        EXPECT_EQ(back.type, msg.type) << msg.toString();
        EXPECT_EQ(back.number, msg.number) << msg.toString();
        EXPECT_EQ(back.channel, msg.channel) << msg.toString();
        EXPECT_EQ(back.secondByte, 255);
    }
    // The bend of 100 is lost in the text, and the parser puts in the centre value 8192.
    EXPECT_EQ(MidiMsg::fromString(m(MidiMsg::PitchBend, 0, 100, 14, 255).toString()).value, 8192);
    // These types do have a long text, but the parser accepts none of them, so they cannot make
    // the round trip.
    for (int type : {MidiMsg::Invalid, MidiMsg::AllNotesOff, MidiMsg::AllSoundsOff, MidiMsg::AllControllersOff})
        EXPECT_EQ(MidiMsg::fromString(m(type, 0, 0, 0, 0).toString()), kInvalid) << type;
}

}  // namespace
}  // namespace qndl
