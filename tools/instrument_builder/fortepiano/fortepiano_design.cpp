// SPDX-License-Identifier: GPL-3.0-or-later
// The fortepiano's string scale, bridge and voicing, from published
// measurements of Viennese pianos of about 1800-1830 (Chaigne's five
// Stein-Streicher pianos, Russell & Rossing 1998) and the stiff-string
// formulas (keyboard-family acoustics, fortepiano).
#include "tools/instrument_builder/fortepiano/fortepiano_instrument.h"

namespace qndl::instruments::fortepiano {
namespace {

// Two strings a note from F1, three from A#4 (the copy Chaigne describes
// has its lowest 41 notes bichords); no wound string: brass in the bass,
// iron from the tenor up.
constexpr int kFirstTrichordKey = 70;

PianoScale makeScale() {
    PianoScale s = PianoScale::withBreaks({kLowestKey, kHighestKey}, kLowestKey, kFirstTrichordKey, kLowestKey);
    // Speaking lengths (m): 1.78 m at F1 and 9.2 cm at A6 (Chaigne), close
    // to the doubling per octave of a Pythagorean scale from the tenor up,
    // foreshortened in the bass.
    s.lengths = {
        {29, 1.78}, {45, 1.40}, {57, 0.80}, {69, 0.37}, {81, 0.185}, {93, 0.092}, {101, 0.062},
    };
    // Inharmonicity B: 1.0e-4 at F1 and 1.9e-3 at A6 (the thin, slack wire
    // of the copy, against 5e-3 on a modern A6), lowest in the tenor where
    // the long brass and iron strings are thinnest for their length,
    // doubling about every 8 semitones in the treble as on every piano.
    s.inharmonicity = {
        {29, 1.0e-4}, {41, 7.0e-5}, {53, 7.0e-5}, {60, 1.1e-4}, {69, 2.4e-4},
        {81, 6.8e-4}, {93, 1.9e-3}, {101, 3.6e-3},
    };
    // Tension per string (N): about 160 N at F1 and 70 N at A6 (the
    // copy's extremes), a sixth to a tenth of a modern piano's.
    s.tensions = {
        {29, 160}, {57, 130}, {81, 90}, {93, 70}, {101, 65},
    };
    return s;
}

PianoBridge makeBridge() {
    PianoBridge b;
    // Sections: the ends, the brass-to-iron change in the tenor, both
    // sides of the change to three strings, then by octave.
    b.sectionNotes = {29, 41, 48, 60, 69, 70, 72, 84, 96, 101};
    // A thin board (4-6 mm) on a light frame takes energy from the strings
    // sooner than a modern one: the impedance ratio is set so that partial
    // 1 dies in about half the grand's time in each register, measured
    // through the processor (0.38-0.61 of the grand's T60 at C2, G3, C5
    // and E6), and the top octave keeps 0.7-1.5 s of ring rather than the
    // prompt decay alone (under 0.3 s with the ratio of the middle). The T60 follows the ratio less than in proportion (the
    // slower second stage of the decay and the string's own losses), and
    // the grand's own T60 dips around C5: the ratio there is lower than
    // the bass's relation to it would say. N strings share the bridge: the
    // ratio steps up by 3/2 where the third string joins.
    b.impedance = {150.0f, 220.0f, 185.0f, 215.0f, 200.0f, 300.0f, 330.0f, 700.0f, 1300.0f, 2200.0f};
    b.cutoff.assign(b.sectionNotes.size(), 1200.0f);
    b.rollOff.assign(b.sectionNotes.size(), 2.0f);
    b.noteResonance = {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.25f, 0.25f, 0.2f, 0.2f};
    // Unisons tuned as close as a modern piano's.
    b.unisonDetune = {0.12f, 0.12f, 0.14f, 0.15f, 0.15f, 0.15f, 0.15f, 0.14f, 0.12f, 0.10f};
    return b;
}

}  // namespace

const PianoDesign& fortepianoDesign() {
    static const PianoDesign design = [] {
        PianoDesign p;
        p.scale = makeScale();
        p.bridge = makeBridge();
        // Short notes: 12 s in the bass, 5 s at the top.
        p.longestBass = 12.0f;
        p.longestTop = 5.0f;
        // Leather over wood: a light hammer, harder than felt at a soft
        // blow and less nonlinear (the brightness rises less with the
        // blow than a felt hammer's), contact 4-5 ms in the bass and under
        // 1 ms at the top (Chaigne).
        p.hammerHardness = {0.75f, 0.95f, 1.15f, 1.4f, 1.8f};
        p.contactBass = 4.5e-3;
        p.contactMiddle = 1.8e-3;
        p.contactTopFactor = 0.3;
        // Una corda: the action shifts until the hammer strikes one string
        // of each note (the others ring only in sympathy) with an unworn
        // strip of leather: a thinner, softer, rounder sound.
        p.softAttackGain = 0.6f;
        p.softPartialLevels = {-1.0f, -2.0f, -3.0f, -4.0f, -5.0f, -6.0f, -7.0f, -8.0f, -9.0f};
        p.softThirdString = {0.05f, 0.0f};
        // The modes of a small, thin board, higher than a modern grand's.
        p.boardModes = {135.0f, 225.0f, 330.0f, 460.0f, 620.0f, 830.0f, 1100.0f};
        // Quick, light wedge dampers over the whole compass (Mozart on
        // Stein's: they stop the sound at once).
        p.lastDamperNote = static_cast<float>(kHighestKey);
        p.dampingBass = 0.7;
        p.dampingBassSlope = 0.3 / 19.0;
        p.dampingMiddle = 0.4;
        p.dampingTrebleSlope = 0.2 / 40.0;
        p.dampingShortest = 0.15;
        // The wooden action and the leather's knock carry through the
        // light case.
        p.hammerNoiseBass = 0.22;
        p.hammerNoiseRise = 0.5;
        p.attackKeys = PianoDesign::everyFewKeys(p.scale.keys, 8);
        return p;
    }();
    return design;
}

}  // namespace qndl::instruments::fortepiano
