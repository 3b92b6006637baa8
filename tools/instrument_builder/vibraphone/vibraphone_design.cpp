// SPDX-License-Identifier: GPL-3.0-or-later
// The vibraphone's bars, mallets and damper bar, from published bar
// acoustics (Fletcher & Rossing ch. 19; keyboard-family acoustics,
// vibraphone) and design targets where no measurement was found.
#include "tools/instrument_builder/shared/bar_formula.h"
#include "tools/instrument_builder/vibraphone/vibraphone_instrument.h"

namespace qndl::instruments::vibraphone {
namespace {

PianoScale makeScale() {
    // One bar a key: no bichord or trichord in the range, nothing wound.
    PianoScale s = PianoScale::withBreaks({kLowestKey, kHighestKey}, kHighestKey + 1, kHighestKey + 1, kLowestKey);
    // Bar lengths (m): about 36 cm at F3 to 15 cm at F6 (the bars are wider
    // and arched, so they shorten more slowly than a uniform bar's
    // 1 / sqrt(f0)).
    s.lengths = {{53, 0.36}, {89, 0.15}};
    // The arch places the modes: the bar's own ratios stand, the stiff-
    // string law adds nothing.
    s.inharmonicity = {{53, 1e-7}, {89, 1e-7}};
    s.tensions = {{53, 1.0}, {89, 1.0}};
    return s;
}

}  // namespace

const BarDesign& vibraphoneDesign() {
    static const BarDesign design = [] {
        BarDesign b;
        PianoDesign& p = b.action;
        p.scale = makeScale();
        // The undercut arch tunes modes 2 and 3 to two octaves and three
        // octaves and a major third (F3: F5 and A6); mode 4 keeps a uniform
        // bar's spacing above them.
        b.modeRatios = tunedBarRatios({1.0, 4.0, 10.0}, 4);
        // A medium yarn mallet: mode 2 about 9 dB and mode 3 about 20 dB
        // under the fundamental at the start, which the tube lifts too.
        b.modeLevelsDb = {0.0, -9.0, -20.0, -32.0};
        // Mode 1, pedal down (design target: 8-20 s at F3, 2-5 s at F6):
        // 14 s at F3 falling evenly in log to 3.5 s at F6.
        b.fundamentalT60 = {{53, 14.0}, {89, 3.5}};
        // The upper modes, unresonated, die at least three times as fast:
        // from f0 up the decay rate rises 2.6 dB an octave, so mode 2
        // (4 f0) decays 3.3 times and mode 3 (10 f0) 7.3 times as fast as
        // mode 1 (mode 3 of F6, at 14 kHz, still rings half a second).
        b.rollOffCorner = 1.0;
        b.rollOffDb = 2.6;
        p.longestBass = 40.0f;
        p.longestTop = 15.0f;
        // Yarn over a rubber core: soft at a light stroke, hard under a
        // heavy one; contact about 1.5 ms at F3, 0.7 ms at F6.
        p.hammerHardness = {0.45f, 0.7f, 1.0f, 1.35f, 1.9f};
        p.contactBass = 1.5e-3;
        p.contactMiddle = 1.3e-3;
        p.contactTopFactor = 0.55;
        // The felt damper bar under every bar, on the pedal: it stops a
        // bar within a quarter of a second.
        p.lastDamperNote = static_cast<float>(kHighestKey);
        p.dampingBass = 0.3;
        p.dampingBassSlope = 0.0;
        p.dampingMiddle = 0.3;
        p.dampingTrebleSlope = 0.05 / 36.0;
        p.dampingShortest = 0.2;
        // The mallet's soft thump on the bar and the frame.
        p.hammerNoiseBass = 0.12;
        p.hammerNoiseRise = 0.3;
        p.attackKeys = PianoDesign::everyFewKeys(p.scale.keys, 6);
        return b;
    }();
    return design;
}

}  // namespace qndl::instruments::vibraphone
