// SPDX-License-Identifier: GPL-3.0-or-later
// The electric pianos' shared parts. The vibrator's rows, their decay and
// the blow's voicing go through the same solver as a piano's strings: the
// design is turned into the piano frame the shared piano parts read (its
// rows as the unison, a bridge that gives the design's T60s), those parts
// are set, then the members where a pickup differs from a soundboard are
// set here.
#include "tools/instrument_builder/shared/electric_parts.h"

#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/line_out_paths.h"
#include "tools/instrument_builder/shared/mode_levels.h"
#include "tools/instrument_builder/shared/piano_bridge.h"
#include "tools/instrument_builder/shared/piano_parts.h"

#include <algorithm>
#include <cmath>

namespace qndl::instruments {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The volume curve's share of the lift from the mode level; the output
// offset carries the rest (the engine holds the curve at +20 dB).
constexpr float kElectricCurveLiftDb = 16.0f;
// Sounds that skip the note's volume keep their level with this factor
// (as kUnvoicedScale does for the pianos' levels).
constexpr float kElectricUnvoicedScale = 0.631f;  // 10^((-20 + 16) / 20)

// A string's own loss as the shared piano bridge adds it (1/s).
double ownLoss(double f0, double frequency) {
    const double w = 2.0 * kPi * frequency;
    return 0.15 * std::sqrt(f0 / 261.6) + 6.25e-9 * w * w;
}

// Section keys every half octave from the lowest key, the highest last.
std::vector<int> sectionKeys(const KeyRange& keys) {
    std::vector<int> out;
    for (int key = keys.lowest; key < keys.highest; key += 6) out.push_back(key);
    out.push_back(keys.highest);
    return out;
}

// The piano frame of the design: its rows as the unison (no wound or
// single strings), nearly no stiffness (the rows are given as ratios), a
// bridge whose impedance gives each section key the design's T60 of
// partial 1 (every row of a note decays alike: the solver's slow-mode
// ratio is 1 below), the harmonics dying faster above the cutoff.
PianoDesign pianoFrame(const ElectricDesign& e) {
    PianoDesign p;
    const KeyRange& k = e.keys;
    const int past = k.highest + 1;
    p.scale = PianoScale::withBreaks(k, e.rows >= 2 ? k.lowest : past, past, k.lowest);
    p.scale.lengths = {{static_cast<double>(k.lowest), 0.1}};
    p.scale.inharmonicity = {{static_cast<double>(k.lowest), 1.0e-7}};
    p.scale.tensions = {{static_cast<double>(k.lowest), 100.0}};
    p.bridge.sectionNotes = sectionKeys(k);
    for (int key : p.bridge.sectionNotes) {
        const double f0 = equalTemperedFrequency(key);
        const double rows = std::max(1, e.rows);
        const double total = 6.9078 / logInterpolate(e.t60, key);
        const double bridge = std::max(0.02, total / rows - ownLoss(f0, f0));
        p.bridge.impedance.push_back(static_cast<float>(2.0 * f0 / bridge));
        p.bridge.cutoff.push_back(static_cast<float>(e.cutoffOverF0 * f0));
        p.bridge.rollOff.push_back(static_cast<float>(e.rollOff));
        p.bridge.noteResonance.push_back(0.0f);
        p.bridge.unisonDetune.push_back(e.secondRowDetune);
    }
    p.longestBass = e.longestBass;
    p.longestTop = e.longestTop;
    p.hammerHardness = e.hammerHardness;
    p.contactBass = e.contactBass;
    p.contactMiddle = e.contactMiddle;
    p.contactTopFactor = e.contactTopFactor;
    p.softAttackGain = 1.0f;
    p.softPartialLevels = {0.0f};
    p.softThirdString = {1.0f, 0.0f};
    p.boardModes = {1000.0f};
    p.boardModeDips = {0.0f};
    p.directSoundKeys = {static_cast<float>(k.lowest), static_cast<float>(k.highest)};
    p.directSoundDb = {e.secondRowDb, e.secondRowDb};
    p.lastDamperNote = static_cast<float>(k.highest);
    p.hammerNoiseBass = e.strikeNoiseBass;
    p.hammerNoiseRise = e.strikeNoiseRise;
    p.attackKeys = e.attackKeys;
    return p;
}

// The pickup's harmonics at a medium blow, as the spectrum the solver
// normalises each row's energy to (the initial amplitude over
// sqrt(decay / decay of partial 1)); the tail 50 dB under partial 1 left
// out, but never the rows up to the one the vibrator's second mode is
// matched to, which stay at -50 dB at least (the engine places an extra
// partial after a row of the note, and leaves out a row too faint to
// start).
std::vector<float> keySpectrum(const ElectricDesign& e, const PianoDesign& p, int key) {
    const double f0 = equalTemperedFrequency(key);
    const double slope = logInterpolate(e.harmonicSlopeDb, key);
    const double first = promptDecayRate(p, key, f0);
    const int bellRow = static_cast<int>(std::lround(e.bellRatio));
    std::vector<float> out;
    for (int n = 1; n <= std::max(e.harmonics, bellRow) && n * f0 < 16000.0; ++n) {
        double db = -slope * (n - 1);
        if (n > bellRow && db < -50.0) break;
        db = std::max(db, -50.0);
        const double weight = 1.0 / std::sqrt(promptDecayRate(p, key, n * f0) / first);
        out.push_back(static_cast<float>(std::pow(10.0, db / 20.0) * weight));
    }
    return out;
}

void setVibratorAndPickup(InstrumentData& d, const ElectricDesign& e, const PianoDesign& p) {
    const KeyRange& keys = e.keys;
    d.modelMode = 1;
    // The rows are the pickup's harmonics of the nearly sinusoidal
    // vibrator: harmonic ratios, one list per key.
    d.partialSpectra.assign(kTableKeys, {});
    d.partialRatios.assign(kTableKeys, {});
    for (int key = 1; key <= kTableKeys; ++key) {
        std::vector<float> spectrum = keySpectrum(e, p, keys.clamp(key));
        std::vector<float> ratios;
        for (size_t n = 1; n <= spectrum.size(); ++n) ratios.push_back(static_cast<float>(n));
        d.partialSpectra[static_cast<size_t>(key - 1)] = std::move(spectrum);
        d.partialRatios[static_cast<size_t>(key - 1)] = std::move(ratios);
    }
    // The rows are stable: no spread, no random mistuning, no coupling
    // noise, the two rows of a tine decaying alike and lying the design's
    // level apart, the bridge purely resistive.
    d.unisonSpreadCurve = constantCurve(0.0f);
    d.randomDetuneAmount = 0.0f;
    d.couplingRandomDepth = 0.0f;
    d.slowModeDecayRatio = 1.0f;
    d.instrumentCurveSet.curves5to8[0] = constantCurve(0.0f);
    // The vibrator's second mode (a cantilever's 6.27 f0, raised by the tip
    // mass that tunes it), an extra partial that the engine gives three
    // times its row's decay: down 40 dB within a fifth of a second.
    // The engine takes an extra partial down by its row times the key's
    // envelope slope (set with the hammer above); the levels give that back,
    // so the bell keeps its place over the keyboard.
    d.curveSetAValues = {e.bellRatio};
    const float bellRow = static_cast<float>(std::lround(e.bellRatio));
    // The damper's thump replays the extra partial at its starting level:
    // its level takes the lift off again (without it the thump of a treble
    // key stood 20 dB over its note and clicked).
    std::vector<float> bellKeys, soft, hard, thump;
    for (int key = keys.lowest;; key = std::min(key + 3, keys.highest)) {
        const float lift = 8.6859f * bellRow * d.envelopeSlopes[static_cast<size_t>(key - 1)];
        bellKeys.push_back(static_cast<float>(key));
        soft.push_back(e.bellSoftDb + lift);
        hard.push_back(e.bellHardDb + lift);
        thump.push_back(e.thumpLevel * std::pow(10.0f, -lift / 20.0f));
        if (key == keys.highest) break;
    }
    d.curveSetACurves[0] = pointCurve(bellKeys, soft);
    d.curveSetACurves[1] = pointCurve(bellKeys, hard);
    d.damperNoiseCurve = pointCurve(bellKeys, thump);
    // The pickup: the instrument's part of Pickup Symmetry (how far the
    // vibrator sits off the pickup's axis) and of Pickup Distance, the
    // swing at which its gain bends, and the quadratic shaper of a hard
    // blow (even harmonics growing with the swing).
    d.pickupSymmetryCurve = constantCurve(e.pickupSymmetry);
    d.pickupDistanceCurve = constantCurve(e.pickupDistance);
    d.pickupNonlinearityScale = e.pickupNonlinearity;
    d.quadraticEffectCurve = constantCurve(e.quadraticEffect);
    d.nonlinearityPair = {1.0f, 1.0f};
    d.amplitudeNorm = std::pow(10.0f, kElectricModeLevelDb / 20.0f);
    // No soft pedal.
    d.softPedalPartialLevels = {0.0f};
}

void setDampersAndThump(InstrumentData& d, const ElectricDesign& e) {
    const KeyRange& keys = e.keys;
    // Every key has its felt damper, quick on the short vibrators.
    d.dampingDurationTable = perKeyTable(keys, [&e, &keys](int key) {
        const double w = static_cast<double>(key - keys.lowest) / (keys.highest - keys.lowest);
        return static_cast<float>(e.dampingBass * std::pow(e.dampingTop / e.dampingBass, w));
    });
    // The damper landing on the vibrator: its modes replayed lower, briefly
    // (at the level set with the extra partial above).
    d.releaseSoundFrequencyScale = e.thumpFrequency;
    d.releaseSoundTime = e.thumpTime;
    // The recordings that skip the note's volume keep their levels; the
    // key release's felt landing on the vibrator is the thump a player
    // hears, 12 dB over a piano's key return (the release sound above
    // starts without a fade: loud enough to hear, it would click).
    const float rescale = kElectricUnvoicedScale / kUnvoicedScale;
    d.keyReleaseNoiseLevel *= 4.0f * rescale;
    for (float& level : d.instrumentExtras.pedalNoiseLevels) level *= rescale;
    // The strike recordings share the note's volume: at the mode level.
    const float modeLevel = d.amplitudeNorm;
    const double span = keys.highest - keys.lowest;
    d.hammerNoiseTable = perKeyTable(keys, [&e, &keys, span, modeLevel](int key) {
        return static_cast<float>(modeLevel * (e.strikeNoiseBass + e.strikeNoiseRise * (key - keys.lowest) / span));
    });
}

void setNoSympatheticResonance(InstrumentData& d) {
    // The vibrators lie in a damped rail, under the pickups: nothing rings
    // in sympathy, and no duplex scale.
    InstrumentExtras& x = d.instrumentExtras;
    x.resonanceGainNorm = 0.0f;
    x.resonanceUpperFrequency = 20.0f;
    x.duplexInputGain = 0.0f;
}

}  // namespace

double electricDecayRate(const ElectricDesign& e, int key, double frequency) {
    return promptDecayRate(pianoFrame(e), key, frequency);
}

void setElectricLevels(InstrumentData& d, const std::vector<float>& levelsDb, float outputDb) {
    std::vector<float> levels = levelsDb;
    for (float& db : levels) db = std::min(20.0f, db + kElectricCurveLiftDb);
    d.volumeCurve = pointCurve({21, 36, 48, 60, 72, 84, 96, 108}, levels);
    d.volumeOffsetsDb = {outputDb - kElectricModeLevelDb - kElectricCurveLiftDb};
}

void setSpeakerAndLineOut(InstrumentData& d, const SpeakerBaffle& speaker) {
    InstrumentData::resetSubModels(d.subModels);
    InstrumentSubModel& b = d.subModels[0];
    b.integer1 = 1;
    b.scalar1 = speaker.height;
    b.scalar2 = speaker.width;
    b.scalar3 = speaker.fromWall;
    b.scalar4 = speaker.centre;
    b.scalar5 = 10.0f;
    b.vector1 = {speaker.width / 2.0f, speaker.fromWall, speaker.centre};
    // A 2 x 3 grid over the whole baffle.
    b.integer2 = 2;
    b.vector7 = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    setBoardPathKinds(b);
    // The direct path and the wall's reflection at half strength, whatever
    // the Lid Position (there is no lid).
    b.curve5.setFloatPoints({0.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f});
    d.lidCurve = pointCurve({6.2f, 9.9f}, {0.0f, 0.0f});
    setLineOutPaths(d);
}

InstrumentData makeElectricPiano(const ElectricDesign& e, void (*identity)(InstrumentData&),
                                 void (*output)(InstrumentData&)) {
    // The piano's frame first, its output left for after the vibrator's parts.
    const PianoDesign p = pianoFrame(e);
    InstrumentData d = makePiano(p, identity, [](InstrumentData&) {});
    setVibratorAndPickup(d, e, p);
    setDampersAndThump(d, e);
    setNoSympatheticResonance(d);
    output(d);
    return d;
}

}  // namespace qndl::instruments
