// SPDX-License-Identifier: GPL-3.0-or-later
// Bridge and soundboard impedance, string losses, dampers, action noises
// and the sympathetic resonance of the open strings.
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/mode_levels.h"
#include "tools/instrument_builder/shared/piano_bridge.h"
#include "tools/instrument_builder/shared/piano_parts.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace qndl::instruments {

void setPianoBridgeAndDecay(InstrumentData& d, const PianoDesign& p) {
    d.impedanceSections = p.bridge.impedance;
    d.cutoffSections = p.bridge.cutoff;
    d.qFactorSections = p.bridge.rollOff;
    // The note's send into the string resonance.
    d.noteResonanceSections = p.bridge.noteResonance;

    // String losses as loss curves over frequency, one per anchor key: the
    // ends, both sides of the changes of string count and wire, then one
    // per octave.
    InstrumentCurveSet& cs = d.instrumentCurveSet;
    cs.a = 1.0f;
    cs.surface.keys.clear();
    cs.surface.curves.clear();
    const std::vector<float> frequencies = {20, 100, 300, 1000, 2000, 4000, 8000, 12000, 16000, 24000};
    const PianoScale& sc = p.scale;
    // (A piano without single or wound strings has its breaks at its
    // lowest key: each anchor is taken once, in order.)
    std::set<int> anchors = {sc.keys.lowest, sc.firstBichordKey, sc.firstTrichordKey, sc.firstPlainKey, 60, 72, 84, 96,
                             sc.keys.highest};
    for (int key : anchors) {
        if (key > sc.keys.highest) continue;
        cs.surface.keys.push_back(static_cast<float>(key));
        cs.surface.curves.push_back(
            sampledCurve(frequencies, [&p, key](float f) { return static_cast<float>(stringLossDb(p, key, f)); }));
    }
    // Bridge phase: resistive at low frequencies, turning spring-like
    // (towards -90 degrees) above 1 kHz; kept mild so that the board
    // still takes the energy it should.
    cs.curves5to8[0] = pointCurve({100.0f, 1000.0f, 5000.0f}, {0.0f, -20.0f, -45.0f});
    // Board modes: plate-like resonances below 1.1 kHz (Ege & Boutillon),
    // each a dip of the impedance (more energy taken by the board).
    cs.vector1 = p.boardModes;
    cs.vector2 = p.boardModeDips;

    // Two-stage decay: the modes after the prompt one (the strings moving
    // against each other, the horizontal polarisation) decay up to five
    // times slower, and start below it by the design's levels (a grand: 7 dB
    // at C4 to 20 dB in the treble).
    d.slowModeDecayRatio = 5.0f;
    d.directSoundCurve = pointCurve(p.directSoundKeys, p.directSoundDb);
    d.couplingRandomDepth = 0.05f;
    d.decayIncreaseCurve = constantCurve(0.0f);
}

void setPianoDampersAndNoises(InstrumentData& d, const PianoDesign& p) {
    InstrumentExtras& e = d.instrumentExtras;
    const KeyRange& keys = p.scale.keys;
    // Dampers up to the design's last damper (a grand: A0 to E6, the top
    // 20 notes undamped).
    e.lastDamperNote = p.lastDamperNote;
    // 90 dB of damping (a grand: 1.6 s in the bass, where a residue rings
    // on for about a second, 0.35 s in the middle, 0.25 s at the last
    // damper).
    d.dampingDurationTable = perKeyTable(keys, [&p, &keys](int key) {
        const double t = key <= 48 ? p.dampingBass - (key - keys.lowest) * p.dampingBassSlope
                                   : p.dampingMiddle - (key - 48) * p.dampingTrebleSlope;
        return static_cast<float>(std::max(p.dampingShortest, t));
    });
    // The felt lands about an eighth of the string from its end.
    e.damperPositionCurve = constantCurve(0.12f);
    e.releaseDampingCutoffCurve = pointCurve({21.0f, 108.0f}, {3000.0f, 8000.0f});
    e.releaseDampingScaleCurve = constantCurve(1.0f);
    // Release time grows as the damper only touches the string (half
    // pedal): seconds over the damper level to the fourth power.
    e.releaseTimePolynomial = {0.0f, 0.3f, 0.0f, 1.5f};
    // The felt touching the vibrating string (the voice's own output,
    // rectified): a soft swish 34 dB under the note, its lows 12 dB up.
    d.damperNoiseCurve = constantCurve(0.02f);
    d.releaseSoundFrequencyScale = 1.0f;
    d.releaseSoundTime = 0.2f;
    d.releaseSoundExtra = 1.0f;

    // Hammer knock and key-bottom thump (the attack recordings): barely
    // there in the bass and middle at p, plainly present at f in the top
    // two octaves (Askenfelt 1993). The recordings are low (the board's
    // modes and the keybed), so at the player's position their first
    // 100 ms lie about 25-30 dB under the tone in the bass and middle at
    // p, 20 dB at ff, and rise to about 15-20 dB under it in the treble.
    d.hammerNoiseCurve = constantCurve(1.0f);
    // (Times the mode level: the recordings share the note's volume.)
    const double span = keys.highest - keys.lowest;
    d.hammerNoiseTable = perKeyTable(keys, [&p, &keys, span](int key) {
        return static_cast<float>(kModeLevel * (p.hammerNoiseBass + p.hammerNoiseRise * (key - keys.lowest) / span));
    });
    for (int key : p.attackKeys) d.attackSampleKeys.push_back(key);
    // The key's return and the damper landing (the shared recording; the
    // scale undoes the output offset's lift of the modes).
    // A soft thud: at a medium key release about 40 dB under a
    // mezzo-forte note (it used to peak near -30 dBFS, over a soft note).
    d.keyReleaseNoiseLevel = 0.03f * kUnvoicedScale;
    // Pedal mechanism: the dampers lifting (kind 2) and falling (kind 3).
    // The recordings peak near full scale and the engine plays them
    // without the note's volume: 60 dB down they sit some 30 dB under a
    // mezzo-forte note, a soft thud and swish as at the bench (the scale
    // undoes the output offset's lift of the modes).
    e.pedalNoiseLevels = {1.0e-3f * kUnvoicedScale, 0.8e-3f * kUnvoicedScale};
    e.pedalNoiseTime = 0.002f;
    e.pedalSmoothingTime = 0.01f;
    e.muteFactor = 1.0f;
    e.member1 = 15.0f;
    // The felt noise's shape: a plain rectifier (knee 0 counts as 1).
    e.feltNoiseShelfGainCurve = constantCurve(12.0f);
    e.feltNoiseShelfCornerCurve = constantCurve(300.0f);
    e.feltNoiseKneeCurve = constantCurve(0.0f);
    e.directSplitCurve = constantCurve(0.5f);  // a factor of 1
    e.pitchGlideAmountCurve = constantCurve(0.0f);
    e.pitchGlideTimeCurve = constantCurve(1.0f);
    e.releasePitchRatioCurve = constantCurve(1.0f);
}

void setPianoSympatheticResonance(InstrumentData& d, const PianoDesign& p) {
    InstrumentExtras& e = d.instrumentExtras;
    // The fundamental of every string answers the others, up to 2.5 kHz.
    // A string's second partial lies within a few cents of the fundamental
    // of the string an octave up, whose resonator takes what the notes put
    // there: with the pedal down the two sets sound the same (the demo and
    // a pedalled chord differ 42-44 dB under the signal), and the second
    // set doubled the bank, the largest single cost of a render.
    e.resonancePartials = {1};
    e.resonanceUpperFrequency = 2500.0f;
    e.resonanceGainNorm = 0.1f;
    d.resonanceDecayFactors = {1.0f, p.openStringDecayFactor};
    // Duplex scale: the free lengths behind the treble bridge sound about
    // an octave above the speaking lengths (US patent 126,848), decaying
    // twice as fast, from B5 (about 990 Hz) up.
    e.duplexThresholdFrequency = 2000.0f;
    e.duplexFrequencyFactor = 2.0f;
    e.duplexDecayFactor = 2.0f;
    e.duplexInputGain = 0.3f;
    // What the sustain pedal adds. A note must not feed the engine's body
    // (the comb lines of micRendererSettings of the instrument's output
    // part; the send used to be 1: the whole note through four feedback
    // combs, 12-16 dB louder from the first millisecond at every velocity,
    // and the limiter working on every pedalled passage). The pedal's sound
    // is the resonance bank's, whose resonators are driven through the
    // bridge by the sounding partials: it builds up from zero over the
    // first second, at the coinciding partials of the open strings, stays
    // under the note and reaches the outputs along the note's own paths.
    e.sympatheticKeys = {21, 60, 108};
    e.sympatheticValues = {0.0f, 0.0f, 0.0f};
    // Limiter shelf 0 dB of order 2; resonance amount by the user's
    // values; the bank's answer into the sounding keys' own paths at 112
    // (a held C4 of the grand at v80: the pedal adds 0.9 dB over 0.5-1 s,
    // 2.9 dB by 3 s as the open strings ring on, and lengthens it by an
    // eighth; at 8 into
    // the pedal's body, the older route, the answer's phase there made
    // some partials shorter); no extra detune (a detuned resonator
    // beats against the partial that drives it and dips the note); a
    // damper falling onto the bank's strings stops them within 0.2 s
    // (slew 5: the decay climbs to its damped rate over 1/5 s; 0 left a
    // string the pedal had freed ringing for good); three voices per key,
    // a new one over two older (with one older, the sound a repeated note
    // had fades under the new one: the demo changes by a signal 20 dB
    // under it).
    d.sevenValueBlock = {0.0f, 2.0f, 0.0f, 112.0f, 0.0f, 5.0f, 2.0f};
}

}  // namespace qndl::instruments
