// SPDX-License-Identifier: GPL-3.0-or-later
// Two dense pieces written for this project, for measuring the engine on
// music that keeps it busy (the live check, the worst-block benchmarks):
//
// - the pedalled song: about 48 s of sixteenth-note arpeggios over three
//   octaves under repeated chords and an octave melody, the sustain pedal
//   changed twice a bar, half pedalled in places, up to fortissimo
//   six-note chords: hundreds of ringing strings and many damper moves;
// - the four-voice fugue: about 65 s of four independent lines entering
//   one after another (subject, counter-subject, free running parts), with
//   the pedal only at the cadences: a steady stream of note starts and
//   releases in every register.
//
// Both are deterministic: the same score (and file bytes) on every run.
//
// Threads: any (pure functions).
//
//     juce::MidiFile song = demoMidiFile(makePedalledSongScore());
#pragma once

#include "tools/demo_midi/demo_score.h"

namespace qndl {

inline constexpr const char* kPedalledSongTitle = "Sonavire LUMO dense pedalled song";
inline constexpr const char* kFugueTitle = "Sonavire LUMO four-voice fugue";

DemoScore makePedalledSongScore();
DemoScore makeFugueScore();

}  // namespace qndl
