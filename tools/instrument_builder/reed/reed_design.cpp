// SPDX-License-Identifier: GPL-3.0-or-later
// The reed piano's design, from published acoustics of the instrument
// (Pfeifle 2017; keyboard-family acoustics, reed electric piano) and our
// design targets where no measurement was found.
#include "tools/instrument_builder/reed/reed_instrument.h"

#include "tools/instrument_builder/shared/piano_design.h"

namespace qndl::instruments::reed {

const ElectricDesign& reedDesign() {
    static const ElectricDesign design = [] {
        ElectricDesign e;
        e.keys = {kLowestKey, kHighestKey};
        // One row: the reed alone before its pickup.
        e.rows = 1;
        // Shorter than the tine piano's: our design target of 2-6 s in the
        // middle register, about a second at the top.
        e.t60 = {{33, 7.0}, {48, 5.0}, {60, 3.8}, {72, 2.8}, {84, 1.8}, {96, 1.0}};
        // The capacitive pickup's harmonics: C ~ 1 / (g - x) is lopsided in
        // the reed's swing, so the even harmonics are stronger than a
        // tine's; richer in the bass, where the swing is largest.
        e.harmonicSlopeDb = {{33, 12.0}, {48, 14.0}, {60, 16.0}, {84, 20.0}, {96, 24.0}};
        e.harmonics = 12;
        e.cutoffOverF0 = 1.2;
        e.rollOff = 5.0;
        // The reed's second mode: a cantilever's 6.27 f0 raised a little by
        // the solder at its tip; the felt hammer rings it less than a tine's
        // hard tip, and it dies sooner.
        e.bellRatio = 6.8f;
        e.bellSoftDb = -24.0f;
        e.bellHardDb = -2.0f;
        // No second row, so no symmetry; the pickup's gain bends at large
        // swings (the reed nearing the comb), the shaper's bark grows with
        // the swing.
        e.pickupSymmetry = 0.0f;
        e.pickupDistance = 0.45f;
        e.pickupNonlinearity = 300.0f;
        e.quadraticEffect = 3.0f;
        // A felt hammer: a longer contact than a neoprene tip.
        e.hammerHardness = {0.45f, 0.7f, 1.0f, 1.3f, 1.8f};
        e.contactBass = 3.5e-3;
        e.contactMiddle = 2.0e-3;
        e.contactTopFactor = 0.5;
        // Felt dampers on every reed.
        e.dampingBass = 0.25;
        e.dampingTop = 0.08;
        e.thumpFrequency = 0.3f;
        e.thumpTime = 0.4f;
        e.thumpLevel = 0.1f;
        e.strikeNoiseBass = 0.06;
        e.strikeNoiseRise = 0.10;
        e.attackKeys = PianoDesign::everyFewKeys(e.keys, 8);
        e.longestBass = 14.0f;
        e.longestTop = 4.0f;
        return e;
    }();
    return design;
}

}  // namespace qndl::instruments::reed
