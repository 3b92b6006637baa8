// SPDX-License-Identifier: GPL-3.0-or-later
// An instrument as a player hears it through the processor (player_rig.h)
// — a preset, the user values a measurement changes and the design's
// inharmonicity to fit from — and the figures its acceptance tests
// compare: the fitted inharmonicity of a held note, the T60 of partial 1
// smoothed over neighbouring keys, and every key at one velocity.
//
// Units: MIDI keys and velocities, seconds, dBFS; B dimensionless.
//
// Threads: message (the rig's).
// Failure: a take that did not render is reported through gtest and
// gives empty figures.
#pragma once

#include "tests/instruments/rig/note_measure.h"
#include "tests/instruments/rig/player_rig.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qndl::test {

struct HeardInstrument {
    const char* preset = "";
    PresetEdit edit;
    double (*designB)(int key) = nullptr;
};

// A mezzo-forte note held `heldSeconds` (three unless given, at least the
// fit's 1.2), its inharmonicity fitted from the partials of 0.2-1.2 s
// after the onset up to `upperHz` (at most 40); the take kept when asked.
InharmonicityFit fitHeldNote(PlayerRig& rig, const HeardInstrument& instrument, int key, PlayerTake* kept = nullptr,
                             double upperHz = 8000.0, double heldSeconds = 3.0);

// The T60 of partial 1 over 0.3-3 s, the median over the key and its two
// neighbours either side: one key's figure swings with the beats of its
// unison, whose period is of the window's length.
double partialT60AroundKey(PlayerRig& rig, const HeardInstrument& instrument, int key);

// The T60 of partial 1 of every key from lowest to highest, each held
// `heldSeconds` in turn in one take (0.3 s apart, its damper
// down), fitted over its first `fallDb` of decay from 0.1 s on, at most to
// its release: the window a first estimate over 0.1-1 s gives. A short
// note (a plucked or struck treble) falls under the engine's floor, 68 dB
// under its start, within a second or two, and a fixed window reaching
// past that would fit the cliff.
std::vector<double> heldPartialT60ByKey(PlayerRig& rig, const HeardInstrument& instrument, int lowest, int highest,
                                        double fallDb = 24.0, double heldSeconds = 1.5);

// The smoothed T60 of partial 1 (partialT60AroundKey) of the instrument
// over that of the reference at the key, both printed.
double partialT60Ratio(PlayerRig& rig, const HeardInstrument& instrument, const HeardInstrument& reference, int key);

// The centroid of the first 50 ms at velocity 110 over that at 64 (held
// 0.7 s through the preset), both printed.
double hardOverSoftCentroid(PlayerRig& rig, const std::string& preset, int key);

// The peaks of a key's modes 0.2-1 s after the onset of a note (velocity
// 90, held 1.1 s) as ratios to its fundamental's peak, each searched
// within 3 % of its expected ratio (the first, 1, is the fundamental's).
std::vector<double> heardModeRatios(PlayerRig& rig, const std::string& preset, const PresetEdit& edit, int key,
                                    const std::vector<double>& expected);

// The T60 of partial 1 of a struck key let go at once under the sustain
// pedal (pedal down first, the key held 0.35 s), over 0.3 s to
// `toSeconds` after the onset.
double pedalledPartialT60(PlayerRig& rig, const std::string& preset, const PresetEdit& edit, int key,
                          double toSeconds);

struct EveryKeyFigures {
    bool rendered = false;
    size_t notFinite = 0;  // samples of either channel
    double peakDb = -300.0;
};

// Every key from lowest to highest struck in turn, 60 ms apart, at one
// velocity, through the preset.
EveryKeyFigures playEveryKey(PlayerRig& rig, const std::string& preset, int lowest, int highest, int velocity);

// The every-key passage at the softest, a middle and the hardest velocity
// (1, 64, 127), checked through gtest: every sample finite, the passage
// under -1 dBFS, audible (over -50 dBFS) from velocity 64 up; the peaks
// printed.
void expectEveryKeyPlaysFinite(PlayerRig& rig, const std::string& preset, int lowest, int highest);

}  // namespace qndl::test
