// SPDX-License-Identifier: GPL-3.0-or-later
// What the sustain pedal does to a held note, as a player hears it: the
// key struck a second after the pedal went down (CC 64 = 127) and held,
// against the same key struck without the pedal; the level the pedal adds
// over spans after the onset, and the decay of the whole note and of its
// first partial with and without it. Takes come from the processor rig
// (player_rig.h).
//
// Units: dB (RMS levels of the mono sum; added levels are differences),
// seconds from the onset (the unpedalled take's first sounding frame),
// T60 in seconds.
//
// Threads: message (the rig's).
// Failure: a take that did not render gives figures with `rendered` false.
//
//   test::PedalFigures f = test::measurePedal(rig, "Concert", 60, 80);
//   f.added(1.0, 1.5);   // dB the pedal adds over 1-1.5 s
#pragma once

#include "tests/instruments/rig/player_rig.h"

#include <string>
#include <vector>

namespace qndl::test {

struct PedalFigures {
    bool rendered = false;
    double rate = 0.0;
    size_t onset = 0;  // frame of the key's onset in both takes
    std::vector<float> dry, pedalled;  // mono takes, the key struck at the same time

    // The RMS level of the pedalled take over the span less the dry one's.
    double added(double fromSeconds, double toSeconds) const;
    // The whole note's level T60 over the span, dry or pedalled.
    double noteT60(bool withPedal, double fromSeconds, double toSeconds) const;
    // Partial 1's T60 over the span (its level in 0.2 s frames at the
    // peak found near `f0Guess` in the dry take's first second).
    double partialT60(bool withPedal, double f0Guess, double fromSeconds, double toSeconds) const;
};

// The key at the velocity held `heldSeconds` (never released within the
// takes), once with the sustain pedal pressed a second before it and once
// without.
PedalFigures measurePedal(PlayerRig& rig, const std::string& preset, int key, int velocity,
                          double heldSeconds = 4.0, const PresetEdit& edit = {});

}  // namespace qndl::test
