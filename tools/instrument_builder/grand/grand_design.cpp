// SPDX-License-Identifier: GPL-3.0-or-later
// The concert grand's string scale (about 2.7 m) and bridge, from
// published measurements of real grands and the stiff-string formulas.
#include "tools/instrument_builder/grand/grand_instrument.h"

namespace qndl::instruments::grand {
namespace {

PianoScale makeScale() {
    PianoScale s = PianoScale::withBreaks({kLowestKey, kHighestKey}, kFirstBichordKey, kFirstTrichordKey, kFirstPlainKey);
    // Speaking lengths (m). A0 to C2 are the long bass strings of a 2.7 m
    // case (2.0 and 1.88 m, inside the 1.95-2.1 and 1.8-1.95 m brackets);
    // C4 0.62 m and C7 0.09 m are Chaigne & Askenfelt's; C3, A4, C5, C6,
    // C8 sit in the middle of the published brackets. Between them the
    // scale is nearly geometric (a ratio of about 1.9 per octave in the
    // treble, as on real grands, where 2.0 would be the ideal of a
    // constant-stress scale).
    s.lengths = {
        {21, 2.00}, {36, 1.88}, {41, 1.62},  {48, 1.12},  {60, 0.62},
        {69, 0.39}, {72, 0.33}, {84, 0.175}, {96, 0.090}, {108, 0.050},
    };
    // Inharmonicity B. The treble grows by about x2.8 per octave (Chaigne
    // & Askenfelt C4 to C7); C4 3.2e-4 lies between the UAH and C&A
    // figures (3.0-3.8e-4); A4 7e-4 (UAH 7.5e-4); the minimum of about
    // 8e-5 sits on the long wound strings just below the break (C&A C2
    // 7.4e-5), and the lowest octave rises again to 2.8e-4 at A0 where the
    // strings are shortened and the cores thicker (Conklin 1996). C3
    // 1.1e-4 is the lower end of the plain-wire bracket: the first plain
    // strings of a concert grand are long.
    s.inharmonicity = {
        {21, 2.8e-4}, {24, 1.9e-4}, {30, 1.1e-4}, {36, 8.0e-5}, {41, 7.8e-5}, {48, 1.1e-4},  {60, 3.2e-4},
        {69, 7.0e-4}, {72, 1.0e-3}, {84, 2.4e-3}, {93, 5.0e-3}, {96, 6.8e-3}, {108, 1.9e-2},
    };
    // Tension per string (N): 750-1300 N on the wound bass bichords, about
    // 1600 N on the single A0 string, 670 N at C4 (C&A) and 600-830 N in
    // the plain-steel treble.
    s.tensions = {
        {21, 1600}, {29, 1350}, {30, 1000}, {41, 950}, {48, 780}, {60, 670}, {84, 700}, {108, 650},
    };
    return s;
}

PianoBridge makeBridge(const PianoScale& scale) {
    PianoBridge b;
    b.sectionNotes = PianoBridge::usualSections(scale);
    // Bridge impedance over the string's wave impedance: a board of
    // 1000-3000 kg/s (Wogram; Giordano 1998) against Z0 of about 15 kg/s
    // at A0 and 2 kg/s from C4 up, so a ratio of about 10^2 in the lowest
    // bass and 10^3 from the tenor up (Chaigne & Askenfelt's normalised
    // bridge impedance). One string decays at 2 f0 / Z, N strings moving
    // in phase at N times that (the prompt sound). The values are tuned on
    // rendered notes to a level T60 over the first 3 s of about 15 s in the
    // lowest octave, 8-9 s at C3, 7-9 s at C4, 5 s at A4 and 3 s at C7;
    // the jumps at the changes of string count keep the decay continuous.
    b.impedance = {200.0f, 320.0f, 470.0f, 1000.0f, 1400.0f, 900.0f, 1500.0f, 2000.0f, 1800.0f, 1700.0f, 3000.0f};
    // Above about 1.2 kHz the board turns spring-like and its impedance
    // falls (Wogram: about 6 dB per octave).
    b.cutoff.assign(b.sectionNotes.size(), 1200.0f);
    // 2 of the engine's 10 log units per octave (a factor 1.6), 1.5 on
    // the long bass strings; the string losses add the rest of the rise.
    b.rollOff = {1.5f, 1.5f, 1.5f, 1.5f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f};
    // How strongly each key drives the open strings: 0.5 in the bass,
    // whose level lies in partials spread over many strings' resonators
    // (at 0.3 a held C2's halo grew by as little as 0.02 dB from 0.5-1 s
    // to 3-3.5 s with some draws, now by 0.15 dB and more), 0.3 from the
    // first plain strings to C4; from C5 up it falls,
    // 8 dB under the older curve by C6 and 20 dB by C7-C8. The treble's
    // partials meet resonators that stand for twenty and more strings; at
    // the older drive the pedal added 4-5 dB to a held C6 within 1.5 s.
    // The top has no dampers: the pedal only widens its strings' answer to
    // the lower strings they stand for, and at the older 0.1 from C7 that
    // answer's beat made C7 10-20 % longer or shorter by the draw.
    b.noteResonance = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.4f, 0.3f, 0.25f, 0.12f, 0.03f, 0.02f};
    // Unison mistuning: about 0.6 cents between neighbouring strings,
    // inside the 0.3-2 cents of good aural unisons (Kirk 1959).
    b.unisonDetune = {0.0f, 0.0f, 0.12f, 0.12f, 0.15f, 0.15f, 0.15f, 0.15f, 0.14f, 0.12f, 0.10f};
    return b;
}

}  // namespace

const PianoDesign& grandDesign() {
    static const PianoDesign design = [] {
        PianoDesign p;
        p.scale = makeScale();
        p.bridge = makeBridge(p.scale);
        p.attackKeys = attackRecordingKeys();
        // The open strings answer a partial from a cent above it, and their
        // answer beats slowly against it (a 0.6 Hz beat at C6): the halo's
        // build-up and the lengthening of a held note follow that beat. A
        // strike's random detune of +-0.17 cents (the shared 0.05) moved
        // the beat by a third of a cycle within 3 s, and the halo and the
        // lengthening with it, from one draw to the next; a fifth of it
        // (+-0.035 cents, far under what an ear hears in a unison) leaves
        // the beat where the tuning puts it.
        p.strikeDetune = 0.01f;
        // Open strings ringing 1/0.7 times as long as their own partials: a
        // loud C4, whose level sits in the upper partials, lengthens by
        // some 7-10 % with the pedal instead of 4-7 %; a soft one by 20 %.
        p.openStringDecayFactor = 0.7f;
        // The felt hardens as the hammer speeds up and the level grows less
        // at the top of the range: 1.5 dB off at velocity 127, none from 64
        // down. A two-hand fortissimo chord then peaks near -7.5 to -10 dBFS
        // whichever way its partials' phases fall (its peak moved between
        // -6.1 and -8.7 dBFS with the bridge's random coupling), and the
        // output limiter stays in its knee.
        p.fortissimoFrom = 0.5f;
        p.fortissimoDb = -1.5f;
        return p;
    }();
    return design;
}

StringScale stringScale(int key) { return grandDesign().scale.at(key); }

std::vector<int> attackRecordingKeys() {
    // One knock recording every eight semitones: the hammer and key-bottom
    // noise changes slowly along the keyboard (heavier, longer hammers in
    // the bass), and the engine blends the two nearest recordings.
    return PianoDesign::everyFewKeys({kLowestKey, kHighestKey}, 8);
}

}  // namespace qndl::instruments::grand
