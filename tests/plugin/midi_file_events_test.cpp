// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/midi_file_events.h"

#include "tests/plugin/render_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

using M = juce::MidiMessage;
using test::ScratchDir;

// (seconds, status byte) of every event.
std::vector<std::pair<double, int>> timesAndStatus(const MidiFileEvents& f) {
    std::vector<std::pair<double, int>> out;
    for (const TimedMidiEvent& e : f.events) {
        // An event without bytes shows as -1, which no status byte can equal.
        out.emplace_back(e.seconds, e.bytes.empty() ? -1 : e.bytes[0]);
    }
    return out;
}

TEST(MidiFileEventsTest, TypeZeroAndTypeOneFollowTheTempoMap) {
    ScratchDir dir;
    // The same music in both types: 120 bpm, 60 bpm from tick 960.
    const std::vector<test::TrackEvent> tempo = {{0, M::tempoMetaEvent(500000)}, {960, M::tempoMetaEvent(1000000)}};
    // The text event at tick 480 is missing from the expected list below: meta events shape the
    // timing but are not handed out.
    const std::vector<test::TrackEvent> notes = {{0, M::noteOn(1, 60, uint8_t(100))},
                                                 {480, M::textMetaEvent(1, "verse")},
                                                 {960, M::noteOff(1, 60)},
                                                 {1440, M::noteOn(1, 64, uint8_t(90))},
                                                 {1680, M::noteOff(1, 64)}};
    const std::vector<test::TrackEvent> pedal = {{480, M::controllerEvent(2, 64, 127)},
                                                 {1200, M::controllerEvent(2, 64, 0)}};
    // The three lists are joined end to end, so the ticks jump back where each list begins; the
    // events still have to come out in time order.
    std::vector<test::TrackEvent> single = tempo;
    single.insert(single.end(), notes.begin(), notes.end());
    single.insert(single.end(), pedal.begin(), pedal.end());
    test::writeMidiFile(dir.file("type0.mid"), 0, {single});
    test::writeMidiFile(dir.file("type1.mid"), 1, {tempo, notes, pedal});

    // With 480 ticks a quarter, ticks 480 and 960 fall at 0.5 s and 1.0 s. From there a quarter
    // lasts a second: tick 1200 is 1.0 + 240/480 = 1.5 s, 1440 is 2.0 s and 1680 is 2.5 s. 0xB1 is
    // the pedal on channel 2.
    const std::vector<std::pair<double, int>> expected = {
        {0.0, 0x90}, {0.5, 0xB1}, {1.0, 0x80}, {1.5, 0xB1}, {2.0, 0x90}, {2.5, 0x80}};
    for (const auto& [name, type] : {std::pair{"type0.mid", 0}, std::pair{"type1.mid", 1}}) {
        SCOPED_TRACE(name);
        MidiFileEvents f;
        std::string error;
        ASSERT_TRUE(readMidiFileEvents(dir.file(name), f, error)) << error;
        EXPECT_EQ(f.fileType, type);
        const auto got = timesAndStatus(f);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, expected[i].first, 1e-9) << "event " << i;
            EXPECT_EQ(got[i].second, expected[i].second) << "event " << i;
        }
        EXPECT_NEAR(f.lastEventSeconds(), 2.5, 1e-9);
        // Event 4 is the second note-on, at 2.0 s: 2.0 * 44100 = 88200.
        EXPECT_EQ(eventSample(f.events[4].seconds, 44100.0), 88200);
    }
}

TEST(MidiFileEventsTest, ANoteStruckAgainIsReleasedFirst) {
    ScratchDir dir;
    test::writeMidiFile(dir.file("again.mid"), 0,
                        {{{0, M::noteOn(1, 60, uint8_t(100))}, {480, M::noteOn(1, 60, uint8_t(80))}}});
    MidiFileEvents f;
    std::string error;
    ASSERT_TRUE(readMidiFileEvents(dir.file("again.mid"), f, error)) << error;
    // The reader adds a release at the time of the second strike and places it before that strike.
    // The last note gets none, although the file never releases it.
    const std::vector<std::pair<double, int>> expected = {{0.0, 0x90}, {0.5, 0x80}, {0.5, 0x90}};
    EXPECT_EQ(timesAndStatus(f), expected);
}

// A MIDI file of one track chunk (ticks per quarter or SMPTE division).
std::string rawMidiFile(uint16_t division, const std::string& track, uint16_t trackCount = 1) {
    // Writes the low n bytes of v, highest first, as MIDI files store numbers: big(480, 2) gives
    // 01 E0.
    auto big = [](uint32_t v, int n) {
        std::string out;
        for (int i = n - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    // The chunk length is taken from the track's real size, so damage inside `track` is met as a
    // bad event and not as a short chunk. No end-of-track event is added, and the reader accepts a
    // track without one.
    return "MThd" + big(6, 4) + big(0, 2) + big(trackCount, 2) + big(division, 2) + "MTrk" +
           big(static_cast<uint32_t>(track.size()), 4) + track;
}

TEST(MidiFileEventsTest, DamagedBytesAreRefusedWithTheReason) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes; as a plain C string this would end at its first byte. The
    // delta 83 60 is 3 * 128 + 96 = 480 ticks.
    const std::string note = "\x00\x90\x3C\x64\x83\x60\x80\x3C\x00"s;  // on, 480 ticks, off
    const std::string good = rawMidiFile(480, note);
    // A division with its top bit set is SMPTE: the high byte is the negative frame rate, so E7 is
    // 25 frames, here with 0 ticks each, and EA is 22, which is no known rate. BC and E4 are above
    // 127 where a data byte belongs. Cutting 3 bytes off `good` leaves the chunk's stated length
    // larger than what follows, and the last case has file type 3.
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {rawMidiFile(0, note), "a time division of 0 ticks"},
        {rawMidiFile(0xE700, note), "an SMPTE time division of 0 ticks a frame"},
        {rawMidiFile(0xEA04, note), "an unknown SMPTE frame rate"},
        {rawMidiFile(480, "\x00\x90\xBC\x64"s), "a data byte above 127"},
        {rawMidiFile(480, "\x00\x90\x3C\x64\x00\x3C\xE4"s), "a data byte above 127"},  // running status
        {rawMidiFile(480, "\x00\x3C\x64"s), "a data byte without a status"},
        {rawMidiFile(480, "\x00\x90\x3C"s), "an event cut short"},
        {rawMidiFile(480, "\x00\xFF\x51\x03\x07"s), "a meta event cut short"},
        {rawMidiFile(480, "\x00\xF0\x7F\x01"s), "a system-exclusive message cut short"},
        {rawMidiFile(480, "\x00\x90\x3C\x64\xFF\xFF\xFF\xFF\x7F"s), "an event cut short"},  // a delta of 5 bytes
        {good.substr(0, good.size() - 3), "a chunk cut short"},
        {"MThd\0\0\0\6\0\3\0\1\1\xE0"s, "an unknown MIDI file type"},
    };
    for (const auto& c : cases) {
        MidiFileEvents f;
        // Leftover events from an earlier read show that a refused file clears the output.
        f.events.resize(2);
        std::string reason;
        EXPECT_FALSE(readMidiFileBytes(c.bytes, f, reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(f.events.empty());
    }
    MidiFileEvents f;
    std::string reason;
    ASSERT_TRUE(readMidiFileBytes(good, f, reason)) << reason;
    ASSERT_EQ(timesAndStatus(f), (std::vector<std::pair<double, int>>{{0.0, 0x90}, {0.5, 0x80}}));
    // 25 frames of 40 ticks: a thousand ticks a second.
    ASSERT_TRUE(readMidiFileBytes(rawMidiFile(0xE728, note), f, reason)) << reason;
    // The note-off is 480 ticks in, and 480 / 1000 = 0.48 s.
    EXPECT_NEAR(f.events[1].seconds, 0.48, 1e-12);
}

// Files that cost JUCE's reader seconds (a key struck again and again, a
// tempo map as long as the notes) read in one pass, with the same result.
TEST(MidiFileEventsTest, ManyRepeatedNotesAndTempoChangesReadInOrder) {
    using namespace std::string_literals;
    std::string repeated;
    for (int i = 0; i < 100000; ++i) repeated += "\x01\x90\x3C\x40"s;
    MidiFileEvents f;
    std::string reason;
    ASSERT_TRUE(readMidiFileBytes(rawMidiFile(480, repeated), f, reason)) << reason;
    // 100000 strikes of one key, and a release before each except the first: 100000 + 99999.
    ASSERT_EQ(f.events.size(), 2 * 100000u - 1);
    EXPECT_EQ(f.events[1].bytes, (std::vector<uint8_t>{0x80, 0x3C, 0x00}));
    EXPECT_EQ(f.events[2].bytes, (std::vector<uint8_t>{0x90, 0x3C, 0x40}));
    // The added release carries exactly the time of the strike after it, so the order in the list
    // is what keeps the two apart.
    EXPECT_EQ(f.events[1].seconds, f.events[2].seconds);

    // Each quarter note at its own tempo: 0.5 s, 0.25 s, 0.5 s, ...
    std::string map;
    for (int i = 0; i < 20000; ++i) {
        const std::string tempo = i % 2 == 0 ? "\x07\xA1\x20"s : "\x03\xD0\x90"s;  // 500000, 250000 us
        // The tempo change stands at the same tick as its note and before it, so it sets the
        // length of the quarter that follows. The first pair starts at tick 0, the later ones 480
        // ticks apart.
        map += (i == 0 ? "\x00"s : "\x83\x60"s) + "\xFF\x51\x03"s + tempo + "\x00\x90\x3C\x40"s;
    }
    ASSERT_TRUE(readMidiFileBytes(rawMidiFile(480, map), f, reason)) << reason;
    ASSERT_EQ(f.events.size(), 2 * 20000u - 1);
    // 20000 notes have 19999 quarters between them: the 10000 begun at even i last 0.5 s and the
    // 9999 begun at odd i last 0.25 s, in all 7499.75 s.
    EXPECT_NEAR(f.events.back().seconds, 10000 * 0.5 + 9999 * 0.25, 1e-6);
}

TEST(MidiFileEventsTest, FilesThatCannotBeReadNameTheFileAndTheReason) {
    ScratchDir dir;
    test::writeFileBytes(dir.file("text.mid"), {'h', 'e', 'l', 'l', 'o', ' ', 'm', 'i', 'd', 'i'});
    // Ends inside the header's length field, after the right four letters.
    test::writeFileBytes(dir.file("short.mid"), {'M', 'T', 'h', 'd', 0, 0});
    test::writeFileBytes(dir.file("empty.mid"), {});
    // A missing path and a folder have reasons of their own; wrong, cut and empty contents share
    // one.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.file("missing.mid"), "no such file"},
        {dir.path(), "is a folder"},
        {dir.file("text.mid"), "not a standard MIDI file, or damaged"},
        {dir.file("short.mid"), "not a standard MIDI file, or damaged"},
        {dir.file("empty.mid"), "not a standard MIDI file, or damaged"},
    };
    for (const auto& c : cases) {
        MidiFileEvents f;
        f.events.resize(3);
        std::string error;
        EXPECT_FALSE(readMidiFileEvents(c.path, f, error)) << c.path;
        // Unlike readMidiFileBytes(), whose reason is compared whole above, the message here also
        // names the path in quotes, so both parts are searched for.
        EXPECT_NE(error.find("\"" + c.path + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(f.events.empty());
    }
}

}  // namespace
}  // namespace qndl
