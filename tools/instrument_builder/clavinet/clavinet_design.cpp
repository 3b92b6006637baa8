// SPDX-License-Identifier: GPL-3.0-or-later
// The clavinet's strings, bridge, tangent and dampers, from the published
// description of the instrument (Gabrielli, Välimäki, Penttinen,
// Squartini & Bilbao 2013: 60 keys, one steel string a key, a
// rubber-tipped tangent against an anvil, yarn damping) and the
// stiff-string formulas; the decay and damping figures are design
// targets of ours.
#include "tools/instrument_builder/clavinet/clavinet_instrument.h"

#include <cmath>

namespace qndl::instruments::clavinet {
namespace {

// One string a key: no bichord and no trichord inside the range; wound
// strings below C3.
constexpr int kNoUnison = kHighestKey + 1;
constexpr int kFirstPlainKey = 48;

PianoScale makeScale() {
    PianoScale s = PianoScale::withBreaks({kLowestKey, kHighestKey}, kNoUnison, kNoUnison, kFirstPlainKey);
    // Speaking lengths (m) between the tangent and the bridge: the strings
    // run from the keys to the back of a shallow case, 0.95 m in the bass
    // (foreshortened, wound) to 0.16 m at E6.
    s.lengths = {{29, 0.95}, {48, 0.62}, {60, 0.45}, {72, 0.30}, {88, 0.16}};
    // B = pi^3 E d^4 / (64 T L^2) for the plain steel (0.42 mm at C4 under
    // 60 N: 2.5e-4); the wound bass strings are far less stiff for their
    // mass.
    s.inharmonicity = {{29, 6.0e-5}, {48, 1.2e-4}, {60, 2.5e-4}, {72, 2.8e-4}, {88, 3.5e-4}};
    // Light tension per string (N): the frame holds 60 strings, not 230.
    s.tensions = {{29, 90}, {48, 70}, {60, 60}, {88, 50}};
    return s;
}

// Partial 1's T60 (s) by key: about 4.5 s at F1 falling evenly (on a log
// scale) to 1.2 s at E6, 2.4 s at C4 (design targets: 1-4 s in the
// middle, no step between keys).
double designT60(double key) {
    return 4.5 * std::pow(1.2 / 4.5, (key - kLowestKey) / static_cast<double>(kHighestKey - kLowestKey));
}

PianoBridge makeBridge(const PianoScale& scale) {
    PianoBridge b;
    // A section every half octave: the ratio is interpolated linearly
    // between them, close to the smooth curve it follows.
    for (int key = kLowestKey; key < kHighestKey; key += 6) b.sectionNotes.push_back(key);
    b.sectionNotes.push_back(kHighestKey);
    // A metal bridge on a rigid frame with no soundboard: the string loses
    // its energy to the bridge and the yarn slowly. The prompt mode of one
    // string decays at 2 f0 / Z, so T60 = 6.91 Z / (2 f0); the solver's
    // mode decays about a quarter faster than that alone (measured: the
    // string's losses and the bridge's phase), which the factor 1.25 makes
    // up.
    for (int key : b.sectionNotes)
        b.impedance.push_back(static_cast<float>(1.25 * designT60(key) * 2.0 * scale.at(key).frequency / 6.91));
    // The yarn touches the string beyond the tangent: the upper partials,
    // whose loops reach into it, die sooner.
    b.cutoff.assign(b.sectionNotes.size(), 600.0f);
    b.rollOff.assign(b.sectionNotes.size(), 3.0f);
    // No string resonance and no unison.
    b.noteResonance.assign(b.sectionNotes.size(), 0.0f);
    b.unisonDetune.assign(b.sectionNotes.size(), 0.0f);
    return b;
}

}  // namespace

const PianoDesign& clavinetDesign() {
    static const PianoDesign design = [] {
        PianoDesign p;
        p.scale = makeScale();
        p.bridge = makeBridge(p.scale);
        p.longestBass = 10.0f;
        p.longestTop = 4.0f;
        // The rubber tip compresses more at a harder blow: a little
        // brighter, less than a felt hammer.
        p.hammerHardness = {0.8f, 0.9f, 1.0f, 1.15f, 1.35f};
        // The tangent's tip meets the string for a fraction of a
        // millisecond before the anvil holds it: the partials set in at
        // once.
        p.contactBass = 0.8e-3;
        p.contactMiddle = 0.5e-3;
        p.contactTopFactor = 0.6;
        // No soft pedal: the shift changes nothing.
        p.softAttackGain = 1.0f;
        p.softPartialLevels.assign(9, 0.0f);
        p.softThirdString = {1.0f, 0.0f};
        // No board: the frame's modes barely touch the bridge.
        p.boardModes = {180.0f, 420.0f};
        p.boardModeDips = {-0.2f, -0.2f};
        // One string held against the anvil rings in one polarisation:
        // the slow modes lie far under the prompt one.
        p.directSoundKeys = {21.0f, 108.0f};
        p.directSoundDb = {40.0f, 40.0f};
        // The yarn damps every key at key-up within a fraction of a second
        // (design target: 40 dB in 0.15 s, 90 dB in about 0.3 s).
        p.lastDamperNote = static_cast<float>(kHighestKey);
        p.dampingBass = 0.32;
        p.dampingBassSlope = 0.04 / 19.0;
        p.dampingMiddle = 0.28;
        p.dampingTrebleSlope = 0.04 / 40.0;
        p.dampingShortest = 0.22;
        // The tangent's knock and the key on its rail, as the pickups and
        // the case pass them on: quiet against the string.
        p.hammerNoiseBass = 0.10;
        p.hammerNoiseRise = 0.15;
        p.attackKeys = PianoDesign::everyFewKeys(p.scale.keys, 8);
        return p;
    }();
    return design;
}

float firstPickupPosition(int key) {
    // The pickup bars run at a slant under the strings: on the short
    // treble strings they sit at a larger fraction of the length. 0.2 at
    // C4: a single pickup there loses partials 5, 10, ...
    const float k = static_cast<float>(KeyRange{kLowestKey, kHighestKey}.clamp(key));
    return k <= 60.0f ? 0.16f + (k - 29.0f) / 31.0f * 0.04f : 0.2f + (k - 60.0f) / 28.0f * 0.04f;
}

float secondPickupPosition(int key) {
    // Nearer the end, at 5/7 of the first's distance: 1/7 at C4 (partials
    // 7, 14, ... lost). Close together, the two hear the fundamental
    // nearly alike, so out of phase they cancel most of it.
    return firstPickupPosition(key) * 5.0f / 7.0f;
}

}  // namespace qndl::instruments::clavinet
