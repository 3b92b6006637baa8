// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of a struck note as a player hears it: the attack's
// centroid, the treble left half a second on, the early level and the
// peak, measured on takes of the processor rig (player_rig.h); and the
// attack sounds (knock and thump) on their own, from the engine rig with
// and without the grand's recordings (a program cannot turn its hammer
// noise down: its instrument-side values come from the built-in preset it
// names), which is the same engine and data short of the host's rate.
//
// Units: Hz, dB (RMS levels of the mono sum, relative levels as
// differences), seconds from the onset.
//
// Threads: message (the rigs').
// Failure: a take that did not render gives figures with `rendered` false.
#pragma once

#include "tests/instruments/rig/instrument_rig.h"
#include "tests/instruments/rig/player_rig.h"

#include <memory>
#include <string>
#include <vector>

namespace qndl::test {

struct StrikeFigures {
    bool rendered = false;
    double attackCentroid = 0.0;      // Hz, first 50 ms, 20 Hz to 20 kHz
    double trebleAtHalfSecond = 0.0;  // dB, above 4 kHz against the whole band, 0.5-0.6 s
    double early = 0.0;               // dB, RMS of the first 100 ms
    double peakDb = 0.0;              // dBFS, the take's largest magnitude
};

// Renders the key at the velocity through the processor (held 0.7 s) and
// measures it.
StrikeFigures measureStrike(PlayerRig& rig, const std::string& preset, int key, int velocity);

struct AttackSoundFigures {
    double level = 0.0;          // dB, RMS of the attack sounds over their first 100 ms
    double tone = 0.0;           // dB, RMS of the note without them over the same span
    double trebleOverBass = 0.0;  // dB, the attack sounds above 4 kHz against below 1 kHz, first 30 ms
};

// The grand with a preset's values in the engine, twice: with its
// recordings and without.
class AttackSoundsRig {
public:
    // False from built() when the preset cannot be read or a model fails.
    explicit AttackSoundsRig(const std::string& preset);
    bool built() const;
    // The attack sounds of the key at the velocity: the take with the
    // recordings less the take without.
    std::vector<float> attackSounds(int key, int velocity, std::vector<float>* tone = nullptr);
    AttackSoundFigures measure(int key, int velocity);

private:
    UserValues values_;
    std::unique_ptr<InstrumentRig> with_, without_;
};

}  // namespace qndl::test
