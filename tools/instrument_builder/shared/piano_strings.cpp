// SPDX-License-Identifier: GPL-3.0-or-later
// Strings, unisons, inharmonicity, hammers and the partial spectra.
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/mode_levels.h"
#include "tools/instrument_builder/shared/piano_bridge.h"
#include "tools/instrument_builder/shared/piano_parts.h"

#include <algorithm>
#include <cmath>

namespace qndl::instruments {
namespace {

constexpr double kPi = 3.14159265358979323846;
// B = cents x ln 4 / 1200 in the engine's inharmonicity law.
constexpr double kCentsPerB = 1200.0 / 1.38629436111989061;
// The felt's voicing: how far a harder (softer) blow raises (lowers) the
// spectrum's slope, in dB per octave at the engine's full weight of the
// level profiles (1 for a hardness of 0; about 0.5 at the hardest, 2).
constexpr double kHardFeltDbPerOctave = 8.0;
constexpr double kSoftFeltDbPerOctave = 9.0;

// Hammer-string contact time at a medium blow (s): on a grand about 4 ms
// in the bass, 2 ms at C4 and under 1 ms in the top octave (Askenfelt &
// Jansson 1990), falling geometrically in between.
double contactTime(const PianoDesign& p, int key) {
    const KeyRange& r = p.scale.keys;
    const double k = r.clamp(key);
    // (A range starting at C4 or above has only the treble's fall.)
    if (k <= 60 && r.lowest < 60) return p.contactBass * std::pow(p.contactMiddle / p.contactBass, (k - r.lowest) / (60.0 - r.lowest));
    return p.contactMiddle * std::pow(p.contactTopFactor, (k - 60.0) / (r.highest - 60.0));
}

// Strike point as a fraction of the speaking length: 1/8 through most of
// the keyboard (1/7 to 1/9 on real grands), moving towards 1/12 in the
// top octaves where the strings are short.
double strikePoint(double key) {
    if (key <= 84) return 0.125;
    return 0.125 + (key - 84.0) / 24.0 * (1.0 / 12.0 - 0.125);
}

// Highest partial frequency worth computing (Hz): 4 kHz at A0 rising to
// 10 kHz at C4 (above them the long strings' partials lie 45-55 dB under
// the strongest and die within a fraction of a second), then up to the
// engine's Nyquist limit from A4.
double partialLimit(int key) {
    if (key >= 69) return 20000.0;
    return key <= 60 ? 4000.0 + (key - 21.0) / 39.0 * 6000.0 : 10000.0 + (key - 60.0) / 9.0 * 10000.0;
}

// The radiated amplitude of partial n at a medium blow, before the energy
// normalisation of the modal solver: the hammer's force spectrum (a
// low-pass whose corner follows the contact time), the strike point's
// comb |sin(n pi beta)| kept from reaching zero (the felt covers a few
// centimetres of string), and the board's weak radiation below 100 Hz.
double mediumBlowAmplitude(const PianoDesign& p, const StringScale& s, int n, double beta) {
    const double f = n * s.frequency * std::sqrt(1.0 + s.inharmonicity * n * n);
    const double corner = 0.9 / contactTime(p, s.key);
    const double hammer = 1.0 / (1.0 + std::pow(f / corner, 2.0));
    const double comb = std::max(0.08, std::fabs(std::sin(n * kPi * beta)));
    const double r = f / 90.0;
    const double radiation = r * r / (1.0 + r * r);
    return hammer * comb * radiation;
}

// The modal solver normalises each partial's energy (the integral of its
// squared amplitude) to the spectrum, so a partial that decays at sigma
// starts at spectrum x sqrt(2 sigma): the spectrum holds the initial
// amplitude over sqrt(sigma / sigma_1), with the prompt decay estimate.
double energyWeight(const PianoDesign& p, const StringScale& s, int n) {
    const double f = n * s.frequency * std::sqrt(1.0 + s.inharmonicity * n * n);
    return 1.0 / std::sqrt(promptDecayRate(p, s.key, f) / promptDecayRate(p, s.key, s.frequency));
}

// The partial amplitudes of one key, pruned: partials above the limit and
// the tail more than 46 dB below the strongest at a medium blow are left
// out (masked by the strong ones; each costs an oscillator per string).
// A hard blow lifts the upper partials by up to 25 dB, so the cut stays
// at 46: at 40 dB the centroid of a forte C3 falls by a fifth.
std::vector<float> keySpectrum(const PianoDesign& p, int key) {
    const StringScale s = p.scale.at(key);
    const double beta = strikePoint(key);
    std::vector<double> a;
    for (int n = 1;; ++n) {
        const double f = n * s.frequency * std::sqrt(1.0 + s.inharmonicity * n * n);
        if (f > partialLimit(key) || n > 400) break;
        a.push_back(mediumBlowAmplitude(p, s, n, beta));
    }
    const double strongest = *std::max_element(a.begin(), a.end());
    size_t kept = a.size();
    while (kept > 1 && a[kept - 1] < strongest * std::pow(10.0, -46.0 / 20.0)) --kept;
    std::vector<float> out;
    for (size_t i = 0; i < kept; ++i)
        out.push_back(static_cast<float>(a[i] / strongest * energyWeight(p, s, static_cast<int>(i) + 1)));
    return out;
}

// The frequency span of one neper of the hammer tilt (Hz): 3 kHz up to
// C5, narrowing to 1.8 kHz at C6 and above, where a note has few partials
// and the tilt carries the blow's brightness (and, through the energy
// normalisation, its level at the top of the dynamics). At 1.2 kHz a
// fortissimo C6 put its energy into partials above 8 kHz and came out
// 8 dB softer than a forte one.
double tiltHz(int key) {
    if (key <= 72) return 3000.0;
    if (key >= 84) return 1800.0;
    return 3000.0 + (key - 72.0) / 12.0 * (1800.0 - 3000.0);
}

}  // namespace

// A level profile of the felt (dB at each of the frequencies, for every
// third key): the spectrum's slope changed by `dbPerOctave` from the
// fundamental up over three octaves (to partial 8), level above.
InterpolatedData feltProfile(const PianoDesign& p, const std::vector<float>& frequencies, double dbPerOctave) {
    std::vector<float> keys, values;
    for (int key = p.scale.keys.lowest; key <= p.scale.keys.highest; key += 3) {
        const double f0 = p.scale.at(key).frequency;
        keys.push_back(static_cast<float>(key));
        for (float f : frequencies)
            values.push_back(static_cast<float>(dbPerOctave * std::clamp(std::log2(f / f0), 0.0, 3.0)));
    }
    return pointCurve(keys, values);
}

void setPianoStrings(InstrumentData& d, const PianoDesign& p) {
    // Strings per MIDI note: single wound strings in the lowest bass, wound
    // bichords up to the break, trichords above (the design's scale).
    d.noteStringCounts.stringCounts.assign(128, 0);
    for (int key = p.scale.keys.lowest; key <= p.scale.keys.highest; ++key)
        d.noteStringCounts.stringCounts[static_cast<size_t>(key)] = p.scale.at(key).strings;
    // The longest a note may sound (a grand: 30 s in the bass, two
    // aftersound T60s, 8 s at the top); the engine then fades it out.
    d.noteStringCounts.scalar1 = p.longestBass;
    d.noteStringCounts.scalar2 = p.longestTop;
    // Phases aligned by the solver (no random phase): a clean attack.
    d.noteStringCounts.useScalar3 = 0;
    d.noteStringCounts.scalar3 = 0.0f;

    // String sections and the unison mistuning by section (the design's
    // bridge; none for the single strings).
    d.sectionNotes = p.bridge.sectionNotes;
    d.unisonDetuneSections = p.bridge.unisonDetune;
    d.detuneExponent = 1.0f;  // detune in Hz grows with f0: constant cents
    d.unisonWidthCurve = constantCurve(1.0f);
    // Each string of a unison has its own B, a few percent apart.
    d.unisonSpreadCurve = constantCurve(3.0f);
    d.randomDetuneAmount = p.strikeDetune;
    d.unisonDetuneVelocityFactor = 1.0f;  // no velocity-dependent unison shift

    // Inharmonicity: per key, from the scale (cents = B x 1200 / ln 4).
    d.inharmonicityLowGain = 0.0f;
    d.inharmonicityLowRate = 0.0f;
    d.inharmonicityCentreNote = 60.0f;
    d.inharmonicityHighGain = 0.0f;
    d.inharmonicityHighRate = 0.0f;
    d.member61 = 0.0f;
    d.member64 = 1.0f;
    const KeyRange& keys = p.scale.keys;
    d.inharmonicityCentsTable =
        perKeyTable(keys, [&p](int key) { return static_cast<float>(p.scale.at(key).inharmonicity * kCentsPerB); });
    d.inharmonicityTable = perKeyTable(keys, [&p](int key) { return static_cast<float>(p.scale.at(key).inharmonicity); });
}

void setPianoHammerAndSpectra(InstrumentData& d, const PianoDesign& p) {
    const KeyRange& keys = p.scale.keys;
    // Strike point by note, and the weights the engine uses to move it:
    // a floor of 0.05 and the comb's first harmonic.
    d.strikePointCurve = sampledCurve({21, 84, 96, 108}, [](float k) { return static_cast<float>(strikePoint(k)); });
    d.strikePointWeights = {0.05f, 1.0f};

    // Partial spectra at a medium blow, one list per key.
    d.partialSpectra.assign(kTableKeys, {});
    for (int key = 1; key <= kTableKeys; ++key)
        d.partialSpectra[static_cast<size_t>(key - 1)] = keySpectrum(p, keys.clamp(key));
    d.partialRatios.clear();  // the stiff-string law

    // Hammer hardness at velocities 0, 0.25, 0.5, 0.75, 1: the felt's
    // stiffness exponent p of 2.5-3 makes the force, and so the high
    // partials, grow faster than the hammer speed (Askenfelt & Jansson
    // 1993); a medium blow at 0.5 is the spectrum above.
    d.hammerHardnessCurve.setConstantVector(p.hammerHardness);
    // Envelope slope (nepers per partial) by key: the tilt a harder or
    // softer blow adds grows with frequency, 1 neper per 3 kHz through the
    // middle (1.8 kHz in the top octaves), so the same felt changes a bass
    // note over many partials and a treble note over few. It acts most on
    // the top partials, which die within a few tenths of a second: the
    // brightness of the attack.
    d.envelopeLevels = perKeyTable(keys, [](int) { return 1.0f; });
    d.envelopeSlopes =
        perKeyTable(keys, [&p](int key) { return static_cast<float>(p.scale.at(key).frequency / tiltHz(key)); });
    // Soft blows lose at most 30 dB at the top of the spectrum.
    d.hammerSlopeFloorKeys = {static_cast<float>(keys.lowest), static_cast<float>(keys.highest)};
    d.hammerSlopeFloorDb = {-30.0f, -30.0f};
    d.quadraticEffectCurves[0].setConstantVector({0.0f, 0.0f, 0.0f});  // tilt starts at 0 Hz
    d.quadraticEffectCurves[1].setConstantVector({12000.0f, 14000.0f, 16000.0f});
    d.quadraticEffectCurve = constantCurve(0.3f);
    // The felt over the partials that ring on: level profiles of a softer
    // and a harder blow (dB over frequency, half-octave points), which the
    // engine weights by 1 - m for a hardness m under 1 and by
    // 1 - 1.01 / (m + 0.01) above it. A harder felt, from a faster blow or
    // from voicing, flattens the whole spectrum's slope (Askenfelt &
    // Jansson 1993: the high partials grow faster than the hammer speed),
    // so the partials of a middle note from the second up change by
    // several dB for the whole note, not only in the attack. With the tilt
    // above the centroid rises by about 1.8 times from velocity 64 to 110
    // over the first 50 ms in the middle register, a mezzo-forte C4 keeps
    // its 1 kHz over the first 100 ms, and its held part follows the
    // hardness: about 1.2-1.3 times brighter at hardness 1.9 than at 1.25.
    std::vector<float> profileFrequencies;
    for (int k = 0; k <= 18; ++k) profileFrequencies.push_back(static_cast<float>(27.5 * std::pow(2.0, k / 2.0)));
    d.curveSetBValues = profileFrequencies;
    d.curveSetBCurves[0] = feltProfile(p, profileFrequencies, -kSoftFeltDbPerOctave);
    d.curveSetBCurves[1] = feltProfile(p, profileFrequencies, kHardFeltDbPerOctave);
    // No extra partial lists.
    d.curveSetAValues = {1.0f};
    d.curveSetACurves[0].setConstantVector({0.0f});
    d.curveSetACurves[1].setConstantVector({0.0f});
    // The character window is neutral: the spectra above are the voicing.
    d.characterCurve = constantCurve(1.0f);
    d.characterCentreFrequencyCurve = constantCurve(1000.0f);
    d.characterBandwidthCurve = constantCurve(500.0f);
    d.pickupSymmetryCurve = constantCurve(0.0f);
    d.pickupDistanceCurve = constantCurve(1.0f);
    d.pickupNonlinearityScale = 0.0f;

    // Fade-in of the partials over about the contact time, in periods of
    // the fundamental (the engine scales the table by key / 21).
    d.fadeInKeys = {21, 36, 48, 60, 72, 84, 96, 108};
    for (int key : d.fadeInKeys) {
        const double periods = contactTime(p, key) * p.scale.at(key).frequency * 21.0 / key;
        d.fadeInSoft.push_back(static_cast<float>(1.5 * periods));
        d.fadeInHard.push_back(static_cast<float>(0.7 * periods));
    }

    // Instrument-wide blow values.
    // The attack recordings already follow the note's velocity gain (the
    // hammer's speed) through the voice; the weight adds a little more at
    // forte, where the key bottoms harder: with 0.25 the attack sounds rise
    // about 1.2-1.6 times as fast as the tone per doubling of velocity.
    d.attackGainVelocityWeight = 0.25f;
    d.decayVelocityFactor = 0.0f;  // decay does not depend on the blow
    // The strings' modes are normalised 52 dB down and the volume curve
    // and output offset bring them back (mode_levels.h): the engine
    // forgets a partial 120 dB under the normalised level, and so 68 dB
    // under its note instead of 120 (below the output's noise floor, and
    // under the level where tails are heard), which saves the oscillators
    // and the voices of the long, inaudible tails.
    d.amplitudeNorm = kModeLevel;
    d.filterFactor = 1.0f;
    d.cutoffFactor = 120.0f;
    d.secondShelfCorner = 4500.0f;
    d.lowPassFactor = 1.0f;
    // Velocity to level: with R = 25 and the user's 40 dB of dynamics the
    // gain follows velocity^1.43, about 20 dB from pp (25) to ff (127) as
    // the peak levels of real grands (15-22 dB, peak level about linear
    // in hammer speed); the curve adds nothing.
    d.dynamicsRatio = 25.0f;
    d.velocityCurve = p.fortissimoDb == 0.0f
                          ? pointCurve({0.0f, 1.0f}, {0.0f, 0.0f})
                          : pointCurve({0.0f, p.fortissimoFrom, 1.0f}, {0.0f, 0.0f, p.fortissimoDb});
    // Phantom partials of the tension modulation: doubles and sums of the
    // partials below 400 Hz, so up to about 800 Hz, where they colour the
    // bass at forte (without those above 400 Hz a forte A0 changes by a
    // signal 25 dB under it).
    d.phantomFrequencyLimit = 800.0f;
    d.nonlinearityPair = {0.0f, 0.0f};
    d.maxModeFrequency = 20000.0f;

    // Soft pedal (the design's: on a grand the shifted hammer hits two
    // strings with fresh felt, the third barely).
    d.softPedalAttackGain = p.softAttackGain;
    d.softPedalPartialLevels = p.softPartialLevels;
    d.complexCoefficient = p.softThirdString;
    d.resonanceGainsDb = {0.0f, -3.0f};
    d.resonanceFrequencies = {200.0f, 2000.0f};
    d.resonanceWidths = {100.0f, 1500.0f};

    // Restrike of a sounding string.
    d.restrikeFadeDepth = 6.0f;
    d.restrikeInfluence = 0.5f;
    d.restrikeTime = 0.05f;
}

}  // namespace qndl::instruments
