// SPDX-License-Identifier: GPL-3.0-or-later
// The tine piano's design, from published acoustics of the instrument
// (Muenster & Pfeifle 2014, Falaize & Helie 2016; keyboard-family
// acoustics, tine electric piano) and our design targets where no
// measurement was found.
#include "tools/instrument_builder/tine/tine_instrument.h"

#include "tools/instrument_builder/shared/piano_design.h"

namespace qndl::instruments::tine {

const ElectricDesign& tineDesign() {
    static const ElectricDesign design = [] {
        ElectricDesign e;
        e.keys = {kLowestKey, kHighestKey};
        // Two rows: the tine and the tone bar it drives, heard together at
        // the tine's frequency; the tone bar, further from the pickup, 1 dB
        // under the tine, so that the two nearly cancel when Pickup
        // Symmetry sets them against each other.
        e.rows = 2;
        e.secondRowDb = 1.0f;
        e.secondRowDetune = 0.02f;
        // No T60 table was published: our design target of 4-10 s in the
        // middle register, longer on the long bass tines, about a second
        // at the top where the short tines lose their energy to the air
        // and their clamp.
        e.t60 = {{28, 13.0}, {48, 9.0}, {60, 7.0}, {72, 5.0}, {84, 3.0}, {100, 1.2}};
        // The harmonics the tine itself gives the pickup are weak: the
        // pickup's gain and shaper make most of the second harmonic from
        // the swing (a richer spectrum's own second harmonic would stand
        // against the shaper's and cancel it at forte). A little richer in
        // the bass, nearly a sine at the top; they die faster than the
        // fundamental (about twice: a harmonic of a shaper's output follows
        // its input's decay to that power).
        e.harmonicSlopeDb = {{28, 16.0}, {48, 18.0}, {60, 20.0}, {84, 24.0}, {100, 28.0}};
        e.harmonics = 12;
        e.cutoffOverF0 = 1.2;
        e.rollOff = 5.0;
        // The tine's second mode: a cantilever's 6.27 f0 raised by the tuning
        // spring at its tip (a tip mass lowers mode 1 most), the bell of the
        // attack, strong at a hard blow.
        e.bellRatio = 7.3f;
        e.bellSoftDb = -18.0f;
        e.bellHardDb = 4.0f;
        // The pickup: Pickup Symmetry is the user's own, from 0 (the tine
        // well off the pickup's axis, its fundamental full) to 1 (centred
        // on it: the fundamental hollowed out, the tine's and the tone
        // bar's rows heard against each other); a close pickup bends
        // its gain at large swings (Pickup Distance 1 puts the bend at
        // 0.45 of the instrument's unit swing), and the shaper's bark grows
        // with the swing.
        e.pickupSymmetry = 1.0f;
        e.pickupDistance = 0.45f;
        e.pickupNonlinearity = 100.0f;
        e.quadraticEffect = 3.0f;
        // The neoprene hammer tip: a short contact, harder at forte.
        e.hammerHardness = {0.5f, 0.75f, 1.0f, 1.35f, 1.9f};
        e.contactBass = 2.5e-3;
        e.contactMiddle = 1.2e-3;
        e.contactTopFactor = 0.5;
        // Felt dampers on every tine.
        e.dampingBass = 0.30;
        e.dampingTop = 0.10;
        e.thumpFrequency = 0.25f;
        e.thumpTime = 0.4f;
        e.thumpLevel = 0.1f;
        // What the pickup hears of the strike itself: little.
        e.strikeNoiseBass = 0.05;
        e.strikeNoiseRise = 0.10;
        e.attackKeys = PianoDesign::everyFewKeys(e.keys, 8);
        e.longestBass = 20.0f;
        e.longestTop = 5.0f;
        return e;
    }();
    return design;
}

}  // namespace qndl::instruments::tine
