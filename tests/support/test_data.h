// SPDX-License-Identifier: GPL-3.0-or-later
// The live check's pieces in the tests' data folder (tests/data in the
// sources), which the worst-block benchmarks play too:
//   dense-pedalled-song.mid   52 s of arpeggios, chords and a melody under
//                             the sustain pedal changed twice a bar
//   four-voice-fugue.mid      69 s of four running parts, hardly pedalled
// (written by tools/demo_midi, `demo_midi --piece pedalled-song|fugue`; a
// tools test checks that the files hold what it writes). The folder also
// holds the speed measurements' pieces (speed_*.mid).
//
// Threads: any.
#pragma once

#include <string>

namespace qndl::test {

inline constexpr const char* kDensePedalledSong = "dense-pedalled-song.mid";
inline constexpr const char* kFourVoiceFugue = "four-voice-fugue.mid";

inline std::string testsDataFile(const char* name) { return std::string(LUMO_TESTS_DATA_DIR) + "/" + name; }

}  // namespace qndl::test
