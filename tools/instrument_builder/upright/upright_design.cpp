// SPDX-License-Identifier: GPL-3.0-or-later
// The upright's string scale, bridge and voicing, from published
// measurements of uprights (Young 1952, Schuck & Young 1943) and the
// stiff-string formulas (keyboard-family acoustics, upright piano).
#include "tools/instrument_builder/upright/upright_instrument.h"

namespace qndl::instruments::upright {
namespace {

// Single strings A0 to D#1, wound bichords from E1 up to the break at E2,
// plain steel from A2.
constexpr int kFirstBichordKey = 28;
constexpr int kFirstTrichordKey = 40;
constexpr int kFirstPlainKey = 45;

PianoScale makeScale() {
    PianoScale s = PianoScale::withBreaks({kLowestKey, kHighestKey}, kFirstBichordKey, kFirstTrichordKey, kFirstPlainKey);
    // Speaking lengths (m): a wound A0 of 1.15 m (the 1.0-1.3 m of the
    // inharmonicity bracket), C2 1.02 m and a short plain C3 of 0.82 m,
    // where the case ends; from C4 (0.60 m) up as long as the grand's, the
    // treble scale being the same on both.
    s.lengths = {
        {21, 1.15}, {36, 1.02}, {41, 0.96},  {48, 0.82},  {60, 0.60},
        {69, 0.385}, {72, 0.33}, {84, 0.172}, {96, 0.089}, {108, 0.050},
    };
    // Inharmonicity B: 3.5e-4 at C4 (Young: 1.2 cents for mode 2 of C4 on
    // all six pianos), doubling every 8 semitones above; below C4
    // consistently higher than the grand's, since the strings are shorter
    // and thicker: 2e-4 on the long wound strings at C2 (the grand 8e-5)
    // and 6e-4 at A0 (the calculated bracket 1.1-9e-4, the grand 2.8e-4).
    s.inharmonicity = {
        {21, 6.0e-4}, {24, 4.2e-4}, {28, 2.9e-4}, {36, 2.0e-4}, {41, 1.9e-4}, {48, 2.4e-4},
        {60, 3.5e-4}, {69, 7.6e-4}, {72, 1.0e-3}, {84, 2.8e-3}, {96, 7.9e-3}, {108, 2.24e-2},
    };
    // Tension per string (N): 0.9-1.5 kN on the wound single strings (the
    // bracket of the inharmonicity figure), lower than the grand's
    // through the middle (a shorter string at the same pitch carries less).
    s.tensions = {
        {21, 1300}, {27, 1150}, {28, 900}, {39, 850}, {40, 720}, {48, 690}, {60, 640}, {84, 660}, {108, 620},
    };
    return s;
}

PianoBridge makeBridge(const PianoScale& scale) {
    PianoBridge b;
    b.sectionNotes = PianoBridge::usualSections(scale);
    // A smaller, lighter board takes energy from the strings sooner: the
    // bridge impedance over the string's wave impedance about 0.65 of the
    // grand's throughout (Martin 1947 measured 1-100 dB/s on a spinet),
    // which gives T60s of 0.5-0.9 of the grand's; the jumps at the changes
    // of string count keep the decay continuous.
    // The single strings ring on alone, without the slow after-sound of a
    // unison: their bridge holds them as long as the first bichords'
    // after-sound. In the top octaves the impedance climbs faster than the
    // grand's, whose long treble bridge is heavier: a short string on a
    // small board would otherwise lose its decay within a few keys. From
    // C4 to C7 the board is lighter still against the shorter strings, so
    // its notes there die sooner than the grand's and the decay keeps
    // falling from octave to octave.
    b.impedance = {320.0f, 480.0f, 300.0f, 640.0f, 900.0f, 600.0f, 860.0f, 880.0f, 650.0f, 1150.0f, 4000.0f};
    // The board turns spring-like a little higher (a stiffer, smaller
    // plate): 1.4 kHz, and higher still under the short treble strings.
    b.cutoff = {1400.0f, 1400.0f, 1400.0f, 1400.0f, 1400.0f, 1400.0f, 1400.0f, 1400.0f, 1800.0f, 4000.0f, 8000.0f};
    b.rollOff = {1.5f, 1.5f, 1.5f, 1.5f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f};
    b.noteResonance = {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.25f, 0.25f, 0.2f, 0.2f};
    // A well-tuned upright's unisons are as close as a grand's (the
    // honky-tonk of a neglected one is the user's Unison Width).
    b.unisonDetune = {0.0f, 0.0f, 0.12f, 0.12f, 0.15f, 0.15f, 0.15f, 0.15f, 0.14f, 0.12f, 0.10f};
    return b;
}

}  // namespace

const PianoDesign& uprightDesign() {
    static const PianoDesign design = [] {
        PianoDesign p;
        p.scale = makeScale();
        p.bridge = makeBridge(p.scale);
        // Shorter notes than the grand's: 20 s in the bass, 6 s at the top.
        p.longestBass = 20.0f;
        p.longestTop = 6.0f;
        // Its unisons' after-sound starts further below the prompt sound
        // from the middle up: the lighter board parts the two stages more.
        p.directSoundKeys = {21.0f, 48.0f, 60.0f, 72.0f, 108.0f};
        p.directSoundDb = {14.0f, 15.0f, 7.0f, 17.0f, 22.0f};
        // Smaller, lighter hammers: a little shorter contact in the bass.
        p.contactBass = 3.5e-3;
        // The soft pedal is a half blow: the hammer rail moves the hammers
        // towards the strings, so they strike every string with less
        // travel: softer (about 3 dB) and a little duller, the attack
        // sounds lower, no string left out.
        p.softAttackGain = 0.75f;
        p.softPartialLevels = {-3.0f, -3.5f, -4.0f, -4.5f, -5.0f, -5.5f, -6.0f, -6.5f, -7.0f};
        p.softThirdString = {1.0f, 0.0f};
        // Board modes of a smaller, rectangular board, a little higher.
        p.boardModes = {120.0f, 205.0f, 300.0f, 420.0f, 575.0f, 780.0f, 1050.0f};
        // Dampers pressed against the strings from the front (they damp a
        // little slower) up to F#6.
        p.lastDamperNote = 90.0f;
        p.dampingBass = 1.8;
        p.dampingBassSlope = 1.0 / 24.0;
        p.dampingMiddle = 0.675;
        // The key and action's noise carries more on an upright (Keane 2007
        // found the broadband key vibration stronger on four uprights than
        // on four grands).
        p.hammerNoiseBass = 0.26;
        p.hammerNoiseRise = 0.6;
        p.attackKeys = PianoDesign::everyFewKeys(p.scale.keys, 8);
        return p;
    }();
    return design;
}

}  // namespace qndl::instruments::upright
