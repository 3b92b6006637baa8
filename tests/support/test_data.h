// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' data folder (tests/data in the sources): files the tests and
// benchmarks read as they stand, each named by what it holds:
//   dense-pedalled-song.mid   48 s of arpeggios, chords and a melody under
//                             the sustain pedal changed twice a bar
//   four-voice-fugue.mid      65 s of four running parts, hardly pedalled
// (both written by tools/demo_midi, `demo_midi --piece pedalled-song|fugue`;
// a tools test checks that the files hold what it writes).
//
// Threads: any.
#pragma once

#include <string>

namespace qndl::test {

inline constexpr const char* kDensePedalledSong = "dense-pedalled-song.mid";
inline constexpr const char* kFourVoiceFugue = "four-voice-fugue.mid";

inline std::string testsDataFile(const char* name) { return std::string(LUMO_TESTS_DATA_DIR) + "/" + name; }

}  // namespace qndl::test
