// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of a struck note as a player hears it, measured on takes of
// the processor rig (player_rig.h): the attack's centroid, the treble
// left half a second on, the attack sounds (knock and thump) on their own,
// the early level and the peak.
//
// Units: Hz, dB (RMS levels of the mono sum, relative levels as
// differences), seconds from the onset.
//
// Threads: message (the rig's).
// Failure: a take that did not render gives a figure with `rendered` false.
#pragma once

#include "tests/instruments/rig/player_rig.h"

#include <string>

namespace qndl::test {

struct StrikeFigures {
    bool rendered = false;
    double attackCentroid = 0.0;  // Hz, first 50 ms, 20 Hz to 20 kHz
    double trebleAtHalfSecond = 0.0;  // dB, above 4 kHz against the whole band, 0.5-0.6 s
    double knockDb = 0.0;         // dB, RMS of the attack sounds alone over their first 100 ms
    double knockTrebleOverBass = 0.0;  // dB, the attack sounds above 4 kHz against below 1 kHz, first 30 ms
    double early = 0.0;           // dB, RMS of the first 100 ms
    double peakDb = 0.0;          // dB, the take's largest magnitude
};

// The attack sounds of a note: the take with the preset as it is less the
// take with its hammer noise at the lowest the control allows (a tenth),
// scaled back to the whole (the rest of the note is the same in both).
std::vector<float> attackSoundsOf(PlayerRig& rig, const std::string& preset, int key, int velocity,
                                  const PlayerTake& whole);

// Renders the key at the velocity (held 0.7 s) and measures it.
StrikeFigures measureStrike(PlayerRig& rig, const std::string& preset, int key, int velocity);

}  // namespace qndl::test
