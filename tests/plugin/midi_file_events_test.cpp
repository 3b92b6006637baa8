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
        out.emplace_back(e.seconds, e.bytes.empty() ? -1 : e.bytes[0]);
    }
    return out;
}

TEST(MidiFileEventsTest, TypeZeroAndTypeOneFollowTheTempoMap) {
    ScratchDir dir;
    // The same music in both types: 120 bpm, 60 bpm from tick 960.
    const std::vector<test::TrackEvent> tempo = {{0, M::tempoMetaEvent(500000)}, {960, M::tempoMetaEvent(1000000)}};
    const std::vector<test::TrackEvent> notes = {{0, M::noteOn(1, 60, uint8_t(100))},
                                                 {480, M::textMetaEvent(1, "verse")},
                                                 {960, M::noteOff(1, 60)},
                                                 {1440, M::noteOn(1, 64, uint8_t(90))},
                                                 {1680, M::noteOff(1, 64)}};
    const std::vector<test::TrackEvent> pedal = {{480, M::controllerEvent(2, 64, 127)},
                                                 {1200, M::controllerEvent(2, 64, 0)}};
    std::vector<test::TrackEvent> single = tempo;
    single.insert(single.end(), notes.begin(), notes.end());
    single.insert(single.end(), pedal.begin(), pedal.end());
    test::writeMidiFile(dir.file("type0.mid"), 0, {single});
    test::writeMidiFile(dir.file("type1.mid"), 1, {tempo, notes, pedal});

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
    const std::vector<std::pair<double, int>> expected = {{0.0, 0x90}, {0.5, 0x80}, {0.5, 0x90}};
    EXPECT_EQ(timesAndStatus(f), expected);
}

TEST(MidiFileEventsTest, FilesThatCannotBeReadNameTheFileAndTheReason) {
    ScratchDir dir;
    test::writeFileBytes(dir.file("text.mid"), {'h', 'e', 'l', 'l', 'o', ' ', 'm', 'i', 'd', 'i'});
    test::writeFileBytes(dir.file("short.mid"), {'M', 'T', 'h', 'd', 0, 0});
    test::writeFileBytes(dir.file("empty.mid"), {});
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
        EXPECT_NE(error.find("\"" + c.path + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(f.events.empty());
    }
}

}  // namespace
}  // namespace qndl
