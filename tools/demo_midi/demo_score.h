// SPDX-License-Identifier: GPL-3.0-or-later
// The demo performance: a piece of about a minute written for this project
// (D minor, 76 beats a minute, 19 bars), that walks the whole keyboard from
// A0 to C8, from pianissimo to fortissimo, with sustain pedalling changed
// at every harmony and the soft pedal in the quiet middle section.
//
// Units: beats (quarter notes) from the start; velocities 1..127; pedal
// values 0..127 (controllers 64 and 67).
//
//     const DemoScore score = makeDemoScore();
//     juce::MidiFile file = demoMidiFile(score);   // type 1: tempo track, piano track
//     file.writeTo(stream, 1);
//
// Threads: any (pure functions)
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace qndl {

struct ScoreNote {
    double beat = 0.0;
    double length = 1.0;  // beats
    int key = 60;
    int velocity = 64;
};

struct PedalMove {
    double beat = 0.0;
    int controller = 64;  // 64 sustain, 67 soft
    int value = 0;
};

struct DemoScore {
    std::string title = "Sonavire LUMO demo";  // the tempo track's name
    double beatsPerMinute = 76.0;
    double lengthBeats = 0.0;  // the end of the last sound, pedal released
    std::vector<ScoreNote> notes;
    std::vector<PedalMove> pedals;
};

DemoScore makeDemoScore();

// Key names: "C#4" -> 61 (C4 is middle C, key 60; sharps '#', flats 'b').
int keyOf(const std::string& name);
// Names parted by `separator`, empty ones skipped: "D2 A2" -> {38, 45}.
std::vector<int> keysOf(const std::string& text, char separator);

// Track 0: name, tempo and metre; track 1: the piano's notes and pedals on
// channel 1, 960 ticks a beat.
juce::MidiFile demoMidiFile(const DemoScore& score);

}  // namespace qndl
