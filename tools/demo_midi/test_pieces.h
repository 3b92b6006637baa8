// SPDX-License-Identifier: GPL-3.0-or-later
// Three busy pieces of our own that the speed measurements play (kept in
// tests/data as speed_<name>.mid, written by `demo_midi --piece <name>`):
//
//   counterpoint  four voices, one key each, about 11 notes a second, no
//                 pedal, velocities 64-96 (a minute at 112 beats a minute)
//   pedalled      a romantic texture: arpeggios in both hands over the
//                 whole keyboard (A0 to C8) under a melody in octaves, the
//                 sustain pedal changed at every bar, about 20 notes a
//                 second, pianissimo to fortissimo
//   repeated      repeated chords and fast repeated notes at fortissimo,
//                 with and without the pedal (a key restruck while it
//                 still sounds)
//
// Each is a DemoScore (tools/demo_midi/demo_score.h) for demoMidiFile. A
// key is never struck again while it is still held: its earlier note ends
// just before, as a pianist's finger lifts to restrike.
//
// Threads: any (pure functions)
//
//     DemoScore piece;
//     if (makeTestPiece("pedalled", piece)) demoMidiFile(piece).writeTo(stream, 1);
#pragma once

#include "tools/demo_midi/demo_score.h"

#include <string>
#include <vector>

namespace qndl {

DemoScore makeCounterpointScore();
DemoScore makePedalledScore();
DemoScore makeRepeatedScore();

// The pieces' names, as `--piece` takes them and as the files are named.
const std::vector<std::string>& testPieceNames();
// Fills `score` with the named piece; false for an unknown name.
bool makeTestPiece(const std::string& name, DemoScore& score);

}  // namespace qndl
