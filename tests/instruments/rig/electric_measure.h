// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of instruments heard through a pickup (electric pianos, a
// clavinet) and of an output tremolo, measured on takes of the processor
// rig (player_rig.h): the second harmonic against the first, the
// vibrator's second mode (the bell of the attack), the held T60 of
// partial 1 and how the two channels' envelopes move together.
//
// Units: MIDI keys and velocities, dB, seconds, ratios to the key's
// equal-tempered f0 (A4 = 440 Hz).
//
// Threads: message (the rig's).
// Failure: a take that did not render is reported through gtest and
// gives zeros.
#pragma once

#include "tests/instruments/rig/player_rig.h"

#include <string>

namespace qndl::test {

// Partial 2 over partial 1 (dB) over 50-300 ms of a note held 0.5 s.
double harmonicTwoOverOneDb(PlayerRig& rig, const std::string& preset, int key, int velocity);
// The same from the engine alone (instrument_rig.h) with the built-in
// preset's values of the instrument recipe changed by `edit`: a host
// program carries only a preset's own values (the pickups' are the
// instrument's), so the player's other controls are reached here.
double modelHarmonicTwoOverOneDb(const std::string& instrument, const std::string& preset, int key, int velocity,
                                 const PresetEdit& edit);

struct BellFigures {
    double ratio = 0.0;             // the strongest peak between 6 and 9 f0 in the first 40 ms, over f0
    double offHarmonic = 0.0;       // its distance from the nearest whole ratio
    double overNeighboursDb = 0.0;  // its level over the harmonics on either side, first 40 ms
    double overFundamentalDb = 0.0;  // its level over partial 1's, first 40 ms
    double fortyDbSeconds = 0.0;    // the time its level takes to fall 40 dB (regressed over 10-150 ms)
};

BellFigures measureBell(PlayerRig& rig, const std::string& preset, int key, int velocity);

// The T60 of partial 1 over 0.3-3 s of a mezzo-forte note held 3 s.
double heldPartialT60(PlayerRig& rig, const std::string& preset, int key, const PresetEdit& edit = {});

// The correlation of the left and right channels' level envelopes (dB in
// 10 ms frames, each less its own straight-line decay) over 0.2-2 s of a
// note held 2 s: 1 for a tremolo in phase, -1 in antiphase.
double tremoloChannelCorrelation(PlayerRig& rig, const std::string& preset, int key, const PresetEdit& edit = {});

}  // namespace qndl::test
