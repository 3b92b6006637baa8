// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the renderer's tests: small MIDI files written with
// juce::MidiFile, and audio files read back through JUCE's readers.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>
#include <vector>

namespace qndl::test {

inline constexpr int kTicksPerQuarter = 480;

// One event of a track: the tick and the message.
struct TrackEvent {
    int tick;
    juce::MidiMessage message;
};

// Writes a MIDI file of the type (0 or 1) with one MidiMessageSequence per
// track, at kTicksPerQuarter ticks per quarter note.
void writeMidiFile(const std::string& path, int type, const std::vector<std::vector<TrackEvent>>& tracks);

// The type-1 file most tests render: track 0 holds the tempo map (120 bpm,
// then 60 bpm from tick 960), track 1 a note of 60 from tick 0 to 960 and
// one of 64 from tick 1440 to 1680 (0 to 1 s and 2 to 2.5 s), track 2 a
// sustain pedal press and release on channel 2 at ticks 480 and 1200 (0.5 s
// and 1.5 s). The last event is at 2.5 s.
void writeTwoNoteFile(const std::string& path);
inline constexpr double kTwoNoteLastEventSeconds = 2.5;

// A file read back: its facts and its samples.
struct AudioFileContents {
    bool read = false;
    double sampleRate = 0.0;
    int channels = 0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::AudioBuffer<float> samples;
};
AudioFileContents readAudioFile(const std::string& path);

}  // namespace qndl::test
