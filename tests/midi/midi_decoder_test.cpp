// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_decoder.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qndl {
namespace {

using Bytes = std::vector<uint8_t>;

// Feeds raw MIDI events to the decoder and checks the messages it hands to a sink, here a recorder
// that keeps them in order of arrival. The decoder carries state from one event to the next,
// namely the previous event's bytes and the selected RPN or NRPN number, so a case is a sequence
// of events of which the last one is checked. Further tests cover events shorter than they claim,
// the arithmetic of the selected number, and warnings that are recorded while decoding and printed
// later.
struct Recorder : MidiMessageSink {
    // Under noexcept, a failed allocation in push_back would end the process instead of reaching
    // the test.
    void deliverMidiMessage(const MidiMsg& msg) noexcept override { received.push_back(msg); }
    std::vector<MidiMsg> received;
};

// The bits give the width of the value: 7 for controllers and notes, 14 for pitch bend and tuning,
// 0 for messages such as a program change. Channel 255 marks messages that belong to no single
// channel, such as MMC.
MidiMsg msg(int type, int number, int value, int bits, int channel) {
    return MidiMsg(type, number, value, bits, channel);
}

// Feeds the events in turn and returns what the last one produced.
std::vector<MidiMsg> decodeLast(MidiDecoder& decoder, const std::vector<Bytes>& events) {
    Recorder recorder;
    for (const Bytes& event : events) {
        // Drops what the earlier events produced, while the decoder keeps its state. The decoder
        // belongs to the caller, so that state also lasts from one call to the next.
        recorder.received.clear();
        decoder.decode(event.data(), event.size(), recorder);
    }
    return recorder.received;
}

// One row of the table. The leading events only bring the decoder into a state; a row with a
// single event starts from a new decoder.
struct DecodeCase {
    const char* what;
    std::vector<Bytes> events;  // the messages of the last one are checked
    std::vector<MidiMsg> expected;
};

// How the expected values arise: data entry 2 for RPN 0 gives a bend range of 200, a hundred per
// step. NRPN bytes 5 and 2 give 5 * 128 + 2 = 642. Pitch bend sends its low seven bits first, so
// 00 40 is 64 * 128 = 8192. MMC command byte 2 is delivered as number 1. A tuning entry is a key,
// a note and two fraction bytes, valued note * 16384 plus the fraction, while 7F 7F 7F means no
// change.
class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, LastEventGivesExpectedMessages) {
    const DecodeCase& c = GetParam();
    // A new decoder for each row, so no selection leaks from one case into the next.
    MidiDecoder decoder;
    std::vector<MidiMsg> got = decodeLast(decoder, c.events);
    // Must stop the test on a mismatch, because the loop indexes both lists with the size of one.
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], c.expected[i]) << c.what << " message " << i << ": " << got[i].toString();
        EXPECT_EQ(got[i].secondByte, 255) << c.what;
    }
}

const MidiMsg kNone{};

// A number is selected only by controller 100 followed directly by 101, or 98 by 99, on the same
// channel. The reverse order, a change of channel or a note in between selects nothing, and data
// entry is then ignored. A complete pair replaces the earlier selection, and two values of 127
// clear it. The selection is not tied to a channel: data entry on another channel still applies,
// and an NRPN message reports channel 255.
INSTANTIATE_TEST_SUITE_P(
    Events, DecodeTable,
    testing::Values(
        DecodeCase{"controller 7", {{0xB0, 0x07, 0x64}}, {msg(MidiMsg::Controller, 7, 100, 7, 0)}},
        DecodeCase{"controller 119 ch 16", {{0xBF, 0x77, 0x01}}, {msg(MidiMsg::Controller, 119, 1, 7, 15)}},
        DecodeCase{"controller 38 ignored", {{0xB0, 0x26, 0x10}}, {}},
        DecodeCase{"controller 96 ignored", {{0xB0, 0x60, 0x01}}, {}},
        DecodeCase{"controller 122 ignored", {{0xB0, 0x7A, 0x00}}, {}},
        DecodeCase{"controller 40 ignored", {{0xB0, 0x28, 0x00}}, {}},
        DecodeCase{"CC123", {{0xB2, 0x7B, 0x00}}, {msg(MidiMsg::AllNotesOff, 0, 0, 0, 2)}},
        DecodeCase{"CC127", {{0xB0, 0x7F, 0x00}}, {msg(MidiMsg::AllNotesOff, 0, 0, 0, 0)}},
        DecodeCase{"CC120", {{0xB0, 0x78, 0x00}}, {msg(MidiMsg::AllSoundsOff, 0, 0, 0, 0)}},
        DecodeCase{"CC121", {{0xB3, 0x79, 0x00}}, {msg(MidiMsg::AllControllersOff, 0, 0, 0, 3)}},
        DecodeCase{"RPN 0 data entry",
                   {{0xB0, 0x64, 0x00}, {0xB0, 0x65, 0x00}, {0xB0, 0x06, 0x02}},
                   {msg(MidiMsg::PitchBendRange, 0, 200, 0, 0)}},
        DecodeCase{"RPN pair in the other order selects nothing",
                   {{0xB0, 0x65, 0x00}, {0xB0, 0x64, 0x00}, {0xB0, 0x06, 0x02}},
                   {}},
        DecodeCase{"data entry with nothing selected", {{0xB0, 0x06, 0x02}}, {}},
        DecodeCase{"data entry for RPN 1 ignored",
                   {{0xB0, 0x64, 0x00}, {0xB0, 0x65, 0x01}, {0xB0, 0x06, 0x02}},
                   {}},
        DecodeCase{"NRPN data entry, other channel",
                   {{0xB1, 0x62, 0x05}, {0xB1, 0x63, 0x02}, {0xB4, 0x06, 0x7F}},
                   {msg(MidiMsg::Nrpn, 642, 127, 7, 255)}},
        DecodeCase{"pair on different channels selects nothing",
                   {{0xB0, 0x62, 0x05}, {0xB1, 0x63, 0x02}, {0xB0, 0x06, 0x7F}},
                   {}},
        DecodeCase{"note between the pair breaks it",
                   {{0xB0, 0x62, 0x05}, {0x90, 0x3C, 0x40}, {0xB0, 0x63, 0x02}, {0xB0, 0x06, 0x01}},
                   {}},
        DecodeCase{"null NRPN clears",
                   {{0xB0, 0x62, 0x05}, {0xB0, 0x63, 0x02}, {0xB0, 0x62, 0x7F}, {0xB0, 0x63, 0x7F},
                    {0xB0, 0x06, 0x01}},
                   {}},
        DecodeCase{"RPN selection replaces NRPN",
                   {{0xB0, 0x62, 0x05}, {0xB0, 0x63, 0x02}, {0xB0, 0x64, 0x00}, {0xB0, 0x65, 0x00},
                    {0xB0, 0x06, 0x03}},
                   {msg(MidiMsg::PitchBendRange, 0, 300, 0, 0)}},
        DecodeCase{"note on", {{0x90, 0x3C, 0x40}}, {msg(MidiMsg::NoteOn, 60, 64, 7, 0)}},
        DecodeCase{"note on velocity 0", {{0x9F, 0x3C, 0x00}}, {msg(MidiMsg::NoteOff, 60, 0, 7, 15)}},
        DecodeCase{"note on velocity 0, note 0", {{0x90, 0x00, 0x00}}, {msg(MidiMsg::NoteOff, 0, 0, 7, 0)}},
        DecodeCase{"note off with velocity", {{0x85, 0x7F, 0x22}}, {msg(MidiMsg::NoteOff, 127, 34, 7, 5)}},
        DecodeCase{"program change", {{0xC9, 0x00}}, {msg(MidiMsg::ProgramChange, 0, 0, 0, 9)}},
        DecodeCase{"pitch bend centre", {{0xE0, 0x00, 0x40}}, {msg(MidiMsg::PitchBend, 0, 8192, 14, 0)}},
        DecodeCase{"pitch bend top", {{0xE0, 0x7F, 0x7F}}, {msg(MidiMsg::PitchBend, 0, 16383, 14, 0)}},
        DecodeCase{"poly aftertouch", {{0xA1, 0x40, 0x10}}, {msg(MidiMsg::NoteAftertouch, 64, 16, 7, 1)}},
        DecodeCase{"channel aftertouch", {{0xD2, 0x33}}, {msg(MidiMsg::Aftertouch, 0, 51, 7, 2)}},
        DecodeCase{"MMC play", {{0xF0, 0x7F, 0x7F, 0x06, 0x02, 0xF7}}, {msg(MidiMsg::Mmc, 1, 0, 0, 255)}},
        DecodeCase{"MMC pause", {{0xF0, 0x7F, 0x7F, 0x06, 0x09, 0xF7}}, {msg(MidiMsg::Mmc, 8, 0, 0, 255)}},
        DecodeCase{"MMC for device 0", {{0xF0, 0x7F, 0x00, 0x06, 0x02, 0xF7}}, {}},
        DecodeCase{"MMC command 10", {{0xF0, 0x7F, 0x7F, 0x06, 0x0A, 0xF7}}, {}},
        DecodeCase{"MMC command 0", {{0xF0, 0x7F, 0x7F, 0x06, 0x00, 0xF7}}, {}},
        DecodeCase{"other system exclusive", {{0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7}}, {}},
        DecodeCase{"tuning change skips no-change entry",
                   {{0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x02, 0x3C, 0x3C, 0x00, 0x00, 0x3D, 0x7F, 0x7F,
                     0x7F, 0xF7}},
                   {msg(MidiMsg::NoteTuning, 60, 60 * 16384, 14, 255)}},
        DecodeCase{"tuning change, two entries in order",
                   {{0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x02, 0x3C, 0x3C, 0x00, 0x01, 0x3D, 0x3D, 0x7F,
                     0x7F, 0xF7}},
                   {msg(MidiMsg::NoteTuning, 60, 60 * 16384 + 1, 14, 255),
                    msg(MidiMsg::NoteTuning, 61, 61 * 16384 + 0x3FFF, 14, 255)}},
        DecodeCase{"tuning change with count 0",
                   {{0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x00, 0xF7}},
                   {}},
        DecodeCase{"timing clock", {{0xF8}}, {}},
        DecodeCase{"song position", {{0xF2, 0x01, 0x02}}, {}},
        DecodeCase{"data byte first", {{0x40, 0x01, 0x02}}, {}}));

// The event's length bounds every byte looked at: a short event is
// ignored instead of read past its end.
struct ShortCase {
    const char* what;
    // Holds every byte the event has; the bytes themselves promise more than that.
    Bytes event;
};

class ShortEvents : public testing::TestWithParam<ShortCase> {};

TEST_P(ShortEvents, AreIgnoredWithinTheirLength) {
    const ShortCase& c = GetParam();
    // Exactly sized heap copies: an over-read shows under AddressSanitizer.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[c.event.size()]);
    // A vector may own spare room behind its last element, where an over-read could pass
    // unnoticed.
    std::copy(c.event.begin(), c.event.end(), copy.get());
    MidiDecoder decoder;
    Recorder recorder;
    decoder.decode(copy.get(), c.event.size(), recorder);
    // Short means no message at all, not one filled up with zeros.
    EXPECT_TRUE(recorder.received.empty()) << c.what;
}

// The events end where the decoder still needs a byte. In the tuning case the count says five
// entries of four bytes each, but only two bytes follow, so not even the first entry is whole.
INSTANTIATE_TEST_SUITE_P(
    Events, ShortEvents,
    testing::Values(ShortCase{"sysex start only", {0xF0}},
                    ShortCase{"universal header only", {0xF0, 0x7F, 0x7F}},
                    ShortCase{"MMC without command", {0xF0, 0x7F, 0x7F, 0x06}},
                    ShortCase{"tuning without count", {0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00}},
                    ShortCase{"tuning count beyond the bytes",
                              {0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x05, 0x3C, 0x3C}},
                    ShortCase{"note on of two bytes", {0x90, 0x3C}},
                    ShortCase{"controller of one byte", {0xB0}},
                    ShortCase{"program change of one byte", {0xC0}}));

TEST(MidiDecoder, TuningEntriesStopAtTheEndOfTheEvent) {
    // The count says 3 entries, the event holds one whole entry.
    Bytes event{0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x03, 0x3C, 0x3C, 0x00, 0x00, 0x3D, 0x01};
    MidiDecoder decoder;
    Recorder recorder;
    decoder.decode(event.data(), event.size(), recorder);
    // The bytes 3D 01 are half of a four-byte entry and give nothing, yet the whole entry before
    // them is still delivered. Its value is 60 * 16384 = 983040, note 60 with no fraction.
    ASSERT_EQ(recorder.received.size(), 1u);
    EXPECT_EQ(recorder.received[0], msg(MidiMsg::NoteTuning, 60, 60 * 16384, 14, 255));
}

TEST(MidiDecoder, StateRemembersThePreviousEvent) {
    MidiDecoder decoder;
    Recorder recorder;
    // Only the first half of an NRPN pair; no controller 99 follows it in this test.
    Bytes cc{0xB3, 0x62, 0x7F};
    decoder.decode(cc.data(), cc.size(), recorder);
    EXPECT_EQ(decoder.lastStatus(), 0xB3);
    EXPECT_EQ(decoder.lastData1(), 0x62);
    EXPECT_EQ(decoder.lastData2(), 0x7F);
    Bytes program{0xC0, 0x05};
    decoder.decode(program.data(), program.size(), recorder);
    EXPECT_EQ(decoder.lastData1(), 0x05);
    // A two-byte event stores 0 for the missing byte, not the 7F left by the controller before it.
    EXPECT_EQ(decoder.lastData2(), 0);
    Bytes clock{0xF8};
    // A clock counts as the previous event although it delivers no message, and it sets both data
    // bytes to 0.
    decoder.decode(clock.data(), clock.size(), recorder);
    EXPECT_EQ(decoder.lastStatus(), 0xF8);
    EXPECT_EQ(decoder.lastData1(), 0);
    EXPECT_EQ(decoder.lastData2(), 0);
    EXPECT_EQ(decoder.rpnNumber(), -1);
    // Controller 98 alone selects nothing: the number is set when the second half arrives.
    EXPECT_EQ(decoder.nrpnNumber(), -1);
}

// The selected number is the first controller's value times 128 plus the
// second's: CC 100 = 1 then CC 101 = 0 is RPN 128 (the MIDI standard's
// MSB/LSB reading would give 1), and CC 98 = 0 then CC 99 = 1 is NRPN 1.
TEST(MidiDecoder, SelectedNumberIsFirstValueTimes128PlusSecond) {
    struct Case {
        Bytes first, second;
        // -1 means that nothing is selected.
        int rpn, nrpn;
    };
    // No data entry is sent, since the number is in place once the second controller is decoded.
    // The last row is the highest number that can be selected: 127 * 128 + 126 = 16382, one below
    // the 127 and 127 pair that clears the selection.
    for (const Case& c : {Case{{0xB0, 0x64, 0x01}, {0xB0, 0x65, 0x00}, 128, -1},
                          Case{{0xB0, 0x64, 0x00}, {0xB0, 0x65, 0x01}, 1, -1},
                          Case{{0xB0, 0x62, 0x01}, {0xB0, 0x63, 0x00}, -1, 128},
                          Case{{0xB0, 0x62, 0x00}, {0xB0, 0x63, 0x01}, -1, 1},
                          Case{{0xB0, 0x62, 0x7F}, {0xB0, 0x63, 0x7E}, -1, 16382}}) {
        // New for each row, or the number selected by an earlier row could remain where -1 is
        // expected.
        MidiDecoder decoder;
        decodeLast(decoder, {c.first, c.second});
        EXPECT_EQ(decoder.rpnNumber(), c.rpn) << int(c.first[1]) << " " << int(c.first[2]);
        EXPECT_EQ(decoder.nrpnNumber(), c.nrpn) << int(c.first[1]) << " " << int(c.first[2]);
    }
}

TEST(MidiDecoder, EveryMmcCommandAndEveryNoteOnOfVelocityZero) {
    // One decoder serves both loops, so no result may depend on the events before it.
    MidiDecoder decoder;
    // Commands 1 to 9 are the whole accepted range; the table above shows 0 and 10 being ignored.
    // The message carries the command less one, so the names are looked up with 0 to 8.
    for (uint8_t command = 1; command <= 9; ++command) {
        std::vector<MidiMsg> got = decodeLast(decoder, {{0xF0, 0x7F, 0x7F, 0x06, command, 0xF7}});
        ASSERT_EQ(got.size(), 1u) << int(command);
        EXPECT_EQ(got[0], msg(MidiMsg::Mmc, command - 1, 0, 0, 255));
        EXPECT_EQ(got[0].toString(), std::string("MMC ") + mmcCommandName(command - 1));
    }
    // The counter ends at 128, well inside a uint8_t, so it does not wrap. Status 93 is a note on
    // for channel 3.
    for (uint8_t note = 0; note < 128; ++note) {
        std::vector<MidiMsg> got = decodeLast(decoder, {{0x93, note, 0x00}});
        ASSERT_EQ(got.size(), 1u) << int(note);
        EXPECT_EQ(got[0], msg(MidiMsg::NoteOff, note, 0, 7, 3)) << int(note);
    }
}

TEST(MidiDecoder, SelectionSurvivesOtherEvents) {
    MidiDecoder decoder;
    // The note and the clock come after the pair is complete and do not undo it, unlike a note
    // between the two halves. The number is 0 * 128 + 7 = 7 and the value 0x11 is 17, although the
    // data entry arrives on channel 5 and the pair came on channel 0.
    std::vector<MidiMsg> got = decodeLast(
        decoder, {{0xB0, 0x62, 0x00}, {0xB0, 0x63, 0x07}, {0x90, 0x3C, 0x40}, {0xF8}, {0xB5, 0x06, 0x11}});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], msg(MidiMsg::Nrpn, 7, 17, 7, 255));
}

// The warning is only recorded while decoding (the audio thread neither
// formats nor writes) and printed by the message thread, once per kind in
// the process: run alone, this test sees both; after other tests that
// decoded such bytes, the ones already printed stay silent.
TEST(MidiDecoder, ClockByteInNotesWarnsOncePerKindFromTheMessageThread) {
    test::NoticeCapture capture;
    // Prints what earlier tests left pending, so that those warnings fall before the two baselines
    // taken next. The capture has to exist by then.
    reportPendingMidiWarnings();
    const int before = warningCount();
    const size_t noticesBefore = capture.texts.size();
    MidiDecoder decoder;
    std::vector<MidiMsg> got = decodeLast(decoder, {{0x90, 0x3C, 0xF8}});
    ASSERT_EQ(got.size(), 1u);
    // The note is still delivered, with the top bit of its velocity cut off: F8 becomes 78, or
    // 120.
    EXPECT_EQ(got[0], msg(MidiMsg::NoteOn, 60, 0x78, 7, 0));
    // The clock byte as a note number, as a release velocity and as the note of a note off: more
    // than one event per kind, so a repeated warning would show in the count.
    decodeLast(decoder, {{0x90, 0xF8, 0x40}, {0x80, 0x3C, 0xF8}, {0x80, 0xF8, 0x00}});
    // Decoding by itself must not print, so the count may move only after the report below.
    EXPECT_EQ(warningCount(), before);
    reportPendingMidiWarnings();
    // A second report finds nothing pending and must not add to the count.
    reportPendingMidiWarnings();
    // An upper bound and not an exact count: either kind may already have been printed earlier in
    // the process.
    EXPECT_LE(warningCount() - before, 2);
    for (size_t i = noticesBefore; i < capture.texts.size(); ++i)
        EXPECT_NE(capture.texts[i].find("UNEXPECTED midi clock message"), std::string::npos);
    // Only when both kinds were printed here is the first notice sure to stem from the first
    // event, 90 3C F8. Otherwise it may belong to the other kind, with other bytes.
    if (capture.texts.size() > noticesBefore && warningCount() - before == 2)
        EXPECT_NE(capture.texts[noticesBefore].find("90 3c f8 00"), std::string::npos);
}

}  // namespace
}  // namespace qndl
