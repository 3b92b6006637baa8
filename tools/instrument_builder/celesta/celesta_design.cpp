// SPDX-License-Identifier: GPL-3.0-or-later
// The celesta's bars, hammers and dampers, from published bar acoustics
// (Fletcher & Rossing ch. 2 and 19; keyboard-family acoustics, celesta)
// and design targets where no measurement was found.
#include "tools/instrument_builder/celesta/celesta_instrument.h"
#include "tools/instrument_builder/shared/bar_formula.h"

namespace qndl::instruments::celesta {
namespace {

PianoScale makeScale() {
    // One bar a key: no bichord or trichord in the range, nothing wound.
    PianoScale s = PianoScale::withBreaks({kLowestKey, kHighestKey}, kHighestKey + 1, kHighestKey + 1, kLowestKey);
    // Steel bars of one thickness: a uniform bar's length goes as
    // 1 / sqrt(f0), about 15 cm at C4 to 3.8 cm at C8.
    s.lengths = {{60, 0.15}, {108, 0.0375}};
    // The bar's own ratios stand: the stiff-string law adds nothing.
    s.inharmonicity = {{60, 1e-7}, {108, 1e-7}};
    s.tensions = {{60, 1.0}, {108, 1.0}};
    return s;
}

}  // namespace

const BarDesign& celestaDesign() {
    static const BarDesign design = [] {
        BarDesign b;
        PianoDesign& p = b.action;
        p.scale = makeScale();
        // Uniform bars: the free-free ratios 1 : 2.756 : 5.404 : 8.933.
        b.modeRatios = freeFreeBarRatios(4);
        // The resonator lifts the fundamental alone; a medium blow of the
        // felt hammer leaves mode 2 about 12 dB and mode 3 about 22 dB
        // under it.
        b.modeLevelsDb = {0.0, -12.0, -22.0, -32.0};
        // Mode 1 (design target: 2-6 s in the low octave, 0.5-2 s at the
        // top): 4 s at C4 falling evenly in log to 1 s at C8.
        b.fundamentalT60 = {{60, 4.0}, {108, 1.0}};
        // The unresonated upper modes die faster: 2.2 dB an octave from f0,
        // mode 2 (2.756 f0) about 2.1 times and mode 3 (5.404 f0) about 3.4
        // times as fast as mode 1 (C7's mode 3, at 11 kHz, still rings
        // 0.4 s).
        b.rollOffCorner = 1.0;
        b.rollOffDb = 2.2;
        // Felt on small, stiff bars: the blow's hardness tells more than on
        // a piano (C8 has only two modes under the engine's highest
        // partial: the tilt must carry its brightness).
        b.blowTilt = 0.75;
        b.softDbPerOctave = 6.0;
        b.hardDbPerOctave = 5.0;
        p.longestBass = 15.0f;
        p.longestTop = 6.0f;
        p.hammerHardness = {0.45f, 0.7f, 1.0f, 1.3f, 1.9f};
        // Small hammers on small bars: contact about 1.2 ms at C4, 0.5 ms
        // at the top.
        p.contactBass = 1.2e-3;
        p.contactMiddle = 1.2e-3;
        p.contactTopFactor = 0.4;
        // Felt dampers on every bar, lifted by the sustain pedal.
        p.lastDamperNote = static_cast<float>(kHighestKey);
        p.dampingBass = 0.4;
        p.dampingBassSlope = 0.0;
        p.dampingMiddle = 0.4;
        p.dampingTrebleSlope = 0.15 / 48.0;
        p.dampingShortest = 0.2;
        // The little piano action's knock through the cabinet.
        p.hammerNoiseBass = 0.2;
        p.hammerNoiseRise = 0.4;
        p.attackKeys = PianoDesign::everyFewKeys(p.scale.keys, 8);
        return b;
    }();
    return design;
}

}  // namespace qndl::instruments::celesta
