// SPDX-License-Identifier: GPL-3.0-or-later
// What one instrument of struck bars is built from (a celesta's steel
// bars under felt hammers, a vibraphone's aluminium bars under mallets):
// its keys, action, dampers and noises as a piano's design gives them,
// one bar a key in place of the strings, the bar's mode ratios and levels,
// the decay of its resonated fundamental and how much faster the upper
// modes die. The shared bar parts (bar_parts.h) turn it into the members
// of its record.
//
// Threads: build tool (one thread).
//
// Units: MIDI keys, ratios to mode 1, dB, seconds; the roll-off in the
// engine's 10 log units per octave.
#pragma once

#include "tools/instrument_builder/shared/piano_design.h"
#include "tools/instrument_builder/shared/piano_scale.h"

#include <vector>

namespace qndl::instruments {

struct BarDesign {
    // Keys, blow, dampers and action noises. Its scale holds one "string"
    // a key, the bar (lengths in m, a nominal tension, an inharmonicity
    // that leaves the bar's own ratios as they are); its bridge is made
    // from the decay below.
    PianoDesign action;
    // The bar's partial ratios (bar_formula.h) and each mode's level at a
    // medium blow against mode 1 (dB), the same count.
    std::vector<double> modeRatios;
    std::vector<double> modeLevelsDb;
    // The T60 of mode 1 (s), interpolated in log between key anchors.
    std::vector<KeyAnchor> fundamentalT60;
    // Above rollOffCorner x f0 the bar loses energy faster (internal
    // losses and radiation, and the resonator helps only its fundamental):
    // the decay rate rises by rollOffDb (10 log units) per octave.
    double rollOffCorner = 1.5;
    double rollOffDb = 5.0;
    // A blow's tilt over the modes (nepers per mode at the engine's full
    // weight) and the level profiles of a softer and a harder blow (dB per
    // octave over the fundamental, as a piano's felt): a harder mallet or
    // hammer brings out the upper modes. A bar's modes lie octaves apart,
    // so the slopes are gentler than a piano's felt.
    double blowTilt = 0.3;
    double softDbPerOctave = 4.0;
    double hardDbPerOctave = 3.0;
};

}  // namespace qndl::instruments
