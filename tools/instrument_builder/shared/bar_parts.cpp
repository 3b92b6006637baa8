// SPDX-License-Identifier: GPL-3.0-or-later
// One bar a key: its modes, spectra and decay; no sympathetic resonance;
// and the order an instrument of bars is made in.
#include "tools/instrument_builder/shared/bar_parts.h"

#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/piano_parts.h"
#include "tools/instrument_builder/shared/unread_curves.h"

#include <algorithm>
#include <cmath>

namespace qndl::instruments {
namespace {

// ln(1000): a mode decaying at sigma falls 60 dB in this over sigma.
constexpr double kLn1000 = 6.907755278982137;

double fundamentalT60(const BarDesign& b, int key) { return logInterpolate(b.fundamentalT60, key); }

// The medium blow's amplitudes of a key's modes, as the spectrum the
// modal solver normalises: it gives a mode decaying at sigma the energy of
// the spectrum's value, so a mode that starts at amplitude a is listed as
// a / sqrt(sigma / sigma_1).
std::vector<float> barSpectrum(const BarDesign& b) {
    std::vector<float> out;
    for (size_t n = 0; n < b.modeRatios.size() && n < b.modeLevelsDb.size(); ++n) {
        const double a = std::pow(10.0, b.modeLevelsDb[n] / 20.0);
        out.push_back(static_cast<float>(a / std::sqrt(barModeDecayFactor(b, b.modeRatios[n]))));
    }
    return out;
}

}  // namespace

double barModeDecayFactor(const BarDesign& b, double ratio) {
    const double octaves = std::max(0.0, std::log2(ratio / b.rollOffCorner));
    return std::pow(10.0, 0.1 * b.rollOffDb * octaves);
}

PianoBridge barBridge(const BarDesign& b) {
    const KeyRange& keys = b.action.scale.keys;
    PianoBridge br;
    for (int key = keys.lowest; key < keys.highest; key += 6) br.sectionNotes.push_back(key);
    br.sectionNotes.push_back(keys.highest);
    for (int key : br.sectionNotes) {
        const double f0 = equalTemperedFrequency(key);
        // A single mode decays at 2 f1 / Z (the bar's impedance ratio
        // standing for all its losses at mode 1, the resonator's radiation
        // among them).
        br.impedance.push_back(static_cast<float>(2.0 * f0 * fundamentalT60(b, key) / kLn1000));
        br.cutoff.push_back(static_cast<float>(b.rollOffCorner * f0));
        br.rollOff.push_back(static_cast<float>(b.rollOffDb));
        // No send into a string resonance, and one bar a key: no unison.
        br.noteResonance.push_back(0.0f);
        br.unisonDetune.push_back(0.0f);
    }
    return br;
}

void setBarModes(InstrumentData& d, const BarDesign& b) {
    const KeyRange& keys = b.action.scale.keys;
    // The same modes on every key (the bars are scaled copies of one
    // another); the keys outside the range carry the end keys' lists.
    const std::vector<float> spectrum = barSpectrum(b);
    std::vector<float> ratios;
    for (double r : b.modeRatios) ratios.push_back(static_cast<float>(r));
    d.partialSpectra.assign(kTableKeys, spectrum);
    d.partialRatios.assign(kTableKeys, ratios);
    // A blow's tilt over the modes, not over harmonics: a harder mallet or
    // hammer lifts mode 2 by the slope and mode 3 by twice it; and its
    // level profiles over the same frequencies as a piano's.
    d.envelopeSlopes = perKeyTable(keys, [&b](int) { return static_cast<float>(b.blowTilt); });
    d.curveSetBCurves[0] = feltProfile(b.action, d.curveSetBValues, -b.softDbPerOctave);
    d.curveSetBCurves[1] = feltProfile(b.action, d.curveSetBValues, b.hardDbPerOctave);
    // A bar has no tension modulation (no phantom partials) and no unison.
    d.phantomFrequencyLimit = 0.0f;
    d.unisonWidthCurve = constantCurve(0.0f);
    d.unisonSpreadCurve = constantCurve(0.0f);
    d.randomDetuneAmount = 0.0f;
    // No extra partials. (The piano parts' single list of ratio 1 is read
    // as an extra row at partial 1, decaying three times as fast: under a
    // bar's blow tilt it bent mode 1's decay, 9.6 dB/s early against
    // 6.9 dB/s later at F4.)
    d.curveSetAValues.clear();
    d.curveSetACurves[0].setConstantVector({});
    d.curveSetACurves[1].setConstantVector({});
    // No soft pedal: the soft-pedal data leaves the blow as it is.
    d.softPedalAttackGain = 1.0f;
    d.softPedalPartialLevels.assign(b.modeRatios.size(), 0.0f);
    d.complexCoefficient = {1.0f, 0.0f};
    // The tuning fit's octaves on the harmonic law's partial 2: with the
    // bars' inharmonicity of nearly 0 it gives plain equal temperament.
    d.tuningPartial = 2.0f;
}

void setBarDecay(InstrumentData& d, const BarDesign& b) {
    const PianoBridge br = barBridge(b);
    d.sectionNotes = br.sectionNotes;
    d.impedanceSections = br.impedance;
    d.cutoffSections = br.cutoff;
    d.qFactorSections = br.rollOff;
    d.noteResonanceSections = br.noteResonance;
    d.unisonDetuneSections = br.unisonDetune;
    // The impedance holds every loss: the loss curves add nothing, the
    // phase is resistive, no board dips it.
    InstrumentCurveSet& cs = d.instrumentCurveSet;
    cs.a = 1.0f;
    cs.surface.keys = {static_cast<float>(b.action.scale.keys.lowest), static_cast<float>(b.action.scale.keys.highest)};
    cs.surface.curves = {pointCurve({20.0f, 24000.0f}, {0.0f, 0.0f}), pointCurve({20.0f, 24000.0f}, {0.0f, 0.0f})};
    cs.curves5to8[0] = pointCurve({100.0f, 10000.0f}, {0.0f, 0.0f});
    cs.vector1 = {1000.0f};
    cs.vector2 = {0.0f};
    // One mode a partial: no slow modes, no after-sound.
    d.slowModeDecayRatio = 1.0f;
    d.directSoundCurve = constantCurve(0.0f);
    // Bars differ a little from one another (a percent of decay), no more:
    // the decay must fall smoothly along the keys.
    d.couplingRandomDepth = 0.01f;
    d.decayIncreaseCurve = constantCurve(0.0f);
}

void setNoSympatheticResonance(InstrumentData& d) {
    // The bars hang on cords and felt over their resonators: one bar does
    // not drive another. No resonator answers, no duplex scale, and the
    // pedal's body (fed by the resonators alone) stays silent.
    InstrumentExtras& e = d.instrumentExtras;
    e.resonancePartials = {1};
    e.resonanceUpperFrequency = 0.0f;
    e.resonanceGainNorm = 0.0f;
    d.resonanceDecayFactors = {1.0f, 1.0f};
    e.duplexThresholdFrequency = 20000.0f;
    e.duplexFrequencyFactor = 2.0f;
    e.duplexDecayFactor = 2.0f;
    e.duplexInputGain = 0.0f;
    e.sympatheticKeys = {21, 60, 108};
    e.sympatheticValues = {0.0f, 0.0f, 0.0f};
    // The resonance stage's block as a piano's (its limiter shelf, voices
    // and damper slew), with nothing to feed it.
    d.sevenValueBlock = {0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 5.0f, 2.0f};
}

InstrumentData makeBars(const BarDesign& b, void (*identity)(InstrumentData&), void (*output)(InstrumentData&)) {
    PianoDesign action = b.action;
    action.bridge = barBridge(b);
    InstrumentData d;
    setUnreadCurves(d);
    identity(d);
    setPianoStrings(d, action);
    setPianoHammerAndSpectra(d, action);
    setBarModes(d, b);
    setBarDecay(d, b);
    setPianoDampersAndNoises(d, action);
    setNoSympatheticResonance(d);
    setPianoBodyAndRoom(d);
    // The motor's discs turn in every resonator at once: the swell is the
    // same on every output. (The engine takes a list of only zeros as its
    // default antiphase pair, so each output is offset by a whole period.)
    d.tremoloPhases = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    output(d);
    return d;
}

}  // namespace qndl::instruments
