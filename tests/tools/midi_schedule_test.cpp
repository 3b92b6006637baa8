// SPDX-License-Identifier: GPL-3.0-or-later
// The live player's schedule: every channel message of every track on the
// tempo map, in time order on sample frames, meta and system-exclusive
// events left out, and the pedals and notes of each channel used released
// at the end; a file that is not MIDI gives an error, not a schedule.
#include "tests/support/test_support.h"
#include "tools/jack_midi_player/midi_schedule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <fstream>

namespace qndl {
namespace {

TEST(MidiScheduleTest, TracksMergeOnTheTempoMapAndEveryChannelIsReleased) {
    juce::MidiMessageSequence conductor;
    conductor.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);   // 120 bpm
    conductor.addEvent(juce::MidiMessage::tempoMetaEvent(1000000), 960);  // 60 bpm from beat 2
    juce::MidiMessageSequence piano;
    piano.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(90)), 480);  // 0.5 s
    piano.addEvent(juce::MidiMessage::noteOff(1, 60), 1440);                  // 1 s + 1 s
    const juce::uint8 sysex[] = {0x7E, 0x7F, 0x09, 0x01};
    piano.addEvent(juce::MidiMessage::createSysExMessage(sysex, 4), 100);
    juce::MidiMessageSequence other;
    other.addEvent(juce::MidiMessage::controllerEvent(3, 64, 127), 0);
    other.addEvent(juce::MidiMessage::textMetaEvent(1, "words"), 10);
    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    file.addTrack(conductor);
    file.addTrack(piano);
    file.addTrack(other);

    const MidiSchedule s = midiSchedule(file, 48000.0);
    ASSERT_EQ(s.events.size(), 3u + 2 * 4);
    EXPECT_EQ(s.notes, 1);
    EXPECT_EQ(s.events[0].frame, 0);
    EXPECT_EQ(s.events[0].bytes[0], 0xB2);
    EXPECT_EQ(s.events[1].frame, 24000);
    EXPECT_EQ(s.events[1].bytes[0], 0x90);
    EXPECT_EQ(s.events[1].size, 3);
    EXPECT_EQ(s.events[2].frame, 96000);
    EXPECT_EQ(s.lengthFrames, 96000);
    int releasesOnOne = 0, releasesOnThree = 0;
    for (size_t i = 3; i < s.events.size(); ++i) {
        EXPECT_EQ(s.events[i].frame, 96000);
        EXPECT_EQ(s.events[i].bytes[2], 0);
        releasesOnOne += s.events[i].bytes[0] == 0xB0;
        releasesOnThree += s.events[i].bytes[0] == 0xB2;
    }
    EXPECT_EQ(releasesOnOne, 4);
    EXPECT_EQ(releasesOnThree, 4);

    const test::ScratchDir scratch;
    const std::string notMidi = scratch.file("notes.txt");
    std::ofstream(notMidi) << "not a MIDI file";
    std::string error;
    EXPECT_TRUE(loadMidiSchedule(notMidi, 48000.0, error).events.empty());
    EXPECT_NE(error.find("not a MIDI file"), std::string::npos);
    EXPECT_TRUE(loadMidiSchedule(scratch.file("missing.mid"), 48000.0, error).events.empty());
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace qndl
