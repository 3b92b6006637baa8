// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/synthetic_instrument.h"

#include "tests/support/curves.h"

#include <cmath>
#include <cstdlib>

namespace qndl::test {

namespace {

// Decaying noise, the same on both channels, from a fixed seed.
std::vector<int16_t> noiseBurst(int frames, int channels, unsigned seed) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        // A linear congruential step that relies on unsigned wrap-around, so a seed gives the same
        // noise on each run.
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat soonest, so the top 24 are used, mapped to -1 up
        // to just below 1. Seed 1 steps to 1015568748, which gives about -0.527 and a first sample
        // of -4216. The envelope falls from 8000 to about e^-4 of that, near 147, at the end.
        const double v = (static_cast<double>(seed >> 8) / 8388608.0 - 1.0) * 8000.0 * std::exp(-4.0 * i / frames);
        for (int c = 0; c < channels; ++c) {
            out[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(v);
        }
    }
    return out;
}

void fillInstrument(InstrumentData& d) {
    d.info.name = "Synthetic";
    d.info.category = 1;
    d.modelMode = 0;
    d.sampleRate = 48000.0f;
    d.referenceFrequency = 440.0f;
    d.tuningPartial = 2.0f;
    d.noteRange = {SyntheticInstrument::kLowestNote, SyntheticInstrument::kHighestNote};

    // Strings: one below 55, two below 62, three above.
    d.noteStringCounts.stringCounts.assign(128, 0);
    for (int n = SyntheticInstrument::kLowestNote; n <= SyntheticInstrument::kHighestNote; ++n) {
        // The table is indexed by note number, and notes outside the range keep 0 strings. 48 to
        // 54 get one string, 55 to 61 two and 62 to 72 three, so tests can reach each count.
        d.noteStringCounts.stringCounts[n] = n < 55 ? 1 : (n < 62 ? 2 : 3);
    }
    d.noteStringCounts.scalar1 = 30.0f;  // longest note at key 21, s
    d.noteStringCounts.scalar2 = 3.0f;   // at key 108
    d.noteStringCounts.useScalar3 = 1;
    d.noteStringCounts.scalar3 = 0.25f;  // random phase amount

    // These three notes go with the five section lists below, which hold three entries each; a
    // change in length has to be made in all of them.
    d.sectionNotes = {48, 60, 72};
    d.impedanceSections = {2.0f, 4.0f, 8.0f};
    d.cutoffSections = {3000.0f, 4000.0f, 5000.0f};
    d.qFactorSections = {1.0f, 1.5f, 2.0f};
    d.unisonDetuneSections = {0.5f, 1.0f, 1.5f};
    d.noteResonanceSections = {0.1f, 0.2f, 0.3f};

    // Inharmonicity: 0.5 e^(-0.05 (n - 60)) + 0.5 e^(0.05 (n - 60)) cents.
    d.inharmonicityLowGain = 0.5f;
    // The two rates mirror each other about note 60. There the terms add up to 1 cent; at 48 and
    // at 72 they give 0.274 + 0.911, about 1.19 cents.
    d.inharmonicityLowRate = -0.05f;
    d.inharmonicityCentreNote = 60.0f;
    d.inharmonicityHighGain = 0.5f;
    d.inharmonicityHighRate = 0.05f;
    d.inharmonicityTable.assign(108, 0.0001f);

    // Per-key tables (index key - 1) for keys 1..108.
    d.partialSpectra.assign(108, std::vector<float>{1.0f, 0.5f, 0.25f, 0.125f});
    d.envelopeLevels.assign(108, 1.0f);
    d.envelopeSlopes.assign(108, 0.1f);
    d.dampingDurationTable.assign(108, 1.0f);
    d.hammerNoiseTable.assign(108, 1.0f);

    d.strikePointCurve = test::constantCurve(0.125f);
    d.strikePointWeights = {0.4f, 2.0f, 1.0f};
    d.hammerNoiseCurve = test::constantCurve(1.0f);
    // The first and last values lie just outside 0..1, by 1/128 below and 1/64 above.
    d.hammerHardnessCurve.setConstantVector({-0.0078125f, 0.0f, 0.5f, 1.0f, 1.015625f});
    d.unisonSpreadCurve = test::constantCurve(0.0f);
    d.unisonWidthCurve = test::constantCurve(1.0f);
    d.directSoundCurve = test::constantCurve(1.0f);
    d.decayIncreaseCurve = test::constantCurve(0.0f);
    d.damperNoiseCurve = test::constantCurve(1.0f);
    d.volumeCurve = test::constantCurve(0.0f);
    // The arguments are the two x values, then the two y values, as in the loss curve below: -6 at
    // velocity 0 rising to 0 at velocity 1.
    d.velocityCurve = test::lineCurve(0.0f, 1.0f, -6.0f, 0.0f);
    d.characterCurve = test::constantCurve(1.0f);
    d.characterCentreFrequencyCurve = test::constantCurve(1000.0f);
    d.characterBandwidthCurve = test::constantCurve(500.0f);
    d.pickupSymmetryCurve = test::constantCurve(0.5f);
    d.pickupDistanceCurve = test::constantCurve(1.0f);
    d.quadraticEffectCurve = test::constantCurve(1.0f);
    d.quadraticEffectCurves[0].setConstantVector({0.0f, 0.0f, 0.0f});
    d.quadraticEffectCurves[1].setConstantVector({8000.0f, 9000.0f, 10000.0f});
    d.curveSetAValues = {1.0f};
    d.curveSetACurves[0].setConstantVector({0.0f});
    d.curveSetACurves[1].setConstantVector({0.0f});
    d.curveSetBValues = {1000.0f};
    d.curveSetBCurves[0].setConstantVector({0.0f});
    d.curveSetBCurves[1].setConstantVector({0.0f});
    d.lidCurve = test::constantCurve(0.0f);
    // The soft and hard lists are parallel to the keys: key 21 has 2 and 1, key 108 half of each.
    d.fadeInKeys = {21, 108};
    d.fadeInSoft = {2.0f, 1.0f};
    d.fadeInHard = {1.0f, 0.5f};
    d.hammerSlopeFloorKeys = {21.0f, 108.0f};
    d.hammerSlopeFloorDb = {-60.0f, -60.0f};

    // Instrument-wide values.
    d.attackGainVelocityWeight = 0.5f;
    d.decayVelocityFactor = 0.1f;
    d.maxModeFrequency = 10000.0f;
    d.phantomFrequencyLimit = 4000.0f;
    d.amplitudeNorm = 1.0f;
    d.unisonDetuneVelocityFactor = 0.0f;
    d.dynamicsRatio = 3.0f;
    d.filterFactor = 1.0f;
    d.cutoffFactor = 120.0f;
    d.secondShelfCorner = 4500.0f;
    d.complexCoefficient = {0.0f, 0.5f};  // gain 0.5, phase pi / 2
    d.softPedalAttackGain = 0.7f;
    // Four entries to match the four partials per key, falling by 3 from one to the next.
    d.softPedalPartialLevels = {0.0f, -3.0f, -6.0f, -9.0f};
    d.lowPassFactor = 1.0f;
    // Gains, frequencies and widths are parallel lists: entry 0 is +3 dB at 200 with width 100,
    // entry 1 is -3 dB at 300 with width 150.
    d.resonanceGainsDb = {3.0f, -3.0f};
    d.resonanceFrequencies = {200.0f, 300.0f};
    d.resonanceWidths = {100.0f, 150.0f};
    d.restrikeFadeDepth = 6.0f;
    d.restrikeInfluence = 0.5f;
    d.releaseSoundFrequencyScale = 1.0f;
    d.releaseSoundTime = 0.2f;
    d.releaseSoundExtra = 1.0f;
    d.nonlinearityPair = {1.7f, 0.3f};
    d.pickupNonlinearityScale = 1.0f;
    d.randomDetuneAmount = 0.1f;
    d.slowModeDecayRatio = 0.3f;
    d.couplingRandomDepth = 0.0f;
    d.detuneExponent = 1.0f;
    d.restrikeTime = 0.05f;
    d.keyReleaseNoiseLevel = 0.5f;
    // The same constants address the attack recordings that the constructor adds, so each key
    // listed here has a sample.
    d.attackSampleKeys = {SyntheticInstrument::kAttackKeys[0], SyntheticInstrument::kAttackKeys[1]};
    d.resonanceDecayFactors = {1.0f, 1.0f};
    d.micDistanceShelf = {8000.0f, 1.0f};
    d.volumeOffsetsDb = {0.0f};

    // One loss curve: 0.5 dB at 100 Hz rising to 3 dB at 10 kHz.
    InstrumentCurveSet& cs = d.instrumentCurveSet;
    cs.a = 1.0f;
    // One key with one curve; the two lists grow together.
    cs.surface.keys = {60.0f};
    cs.surface.curves = {test::lineCurve(100.0f, 10000.0f, 0.5f, 3.0f)};
    cs.curves5to8[0] = test::constantCurve(0.0f);  // bridge phase
    cs.vector1 = {150.0f};              // bridge resonance frequencies
    cs.vector2 = {0.0f};                // and gains

    InstrumentExtras& e = d.instrumentExtras;
    e.member1 = 15.0f;
    e.resonancePartials = {1, 2, 3};
    e.resonanceUpperFrequency = 5000.0f;
    e.resonanceGainNorm = 0.1f;
    e.pedalNoiseLevels = {1.0f, 1.0f};
    e.pedalNoiseTime = 0.002f;
    e.duplexThresholdFrequency = 987.767f;
    e.duplexFrequencyFactor = 1.003f;
    e.duplexDecayFactor = 2.0f;
    e.duplexInputGain = 1.0f;
    e.damperPositionCurve = test::constantCurve(0.1f);
    e.releaseDampingCutoffCurve = test::constantCurve(10000.0f);
    e.releaseDampingScaleCurve = test::constantCurve(1.0f);
    e.sympatheticKeys = {21, 108};
    e.sympatheticValues = {1.0f, 1.0f};
    e.pedalSmoothingTime = 0.01f;
    e.muteFactor = 1.0f;
    e.pitchGlideAmountCurve = test::constantCurve(0.0f);
    e.pitchGlideTimeCurve = test::constantCurve(1.0f);
    e.feltNoiseShelfGainCurve = test::constantCurve(-6.0f);
    e.feltNoiseShelfCornerCurve = test::constantCurve(10000.0f);
    e.releaseTimePolynomial = {25.0f, 75.0f, 0.0f, 900.0f};
    e.feltNoiseKneeCurve = test::constantCurve(0.0f);
    e.directSplitCurve = test::constantCurve(0.0f);
    e.releasePitchRatioCurve = test::constantCurve(1.0f);
    e.lastDamperNote = 66.0f;
    // The two path lists below have one value for each of these notes.
    e.micPathNotes = {21.0f, 108.0f};
    e.micPathFirst = {0.002f, 0.004f};
    e.micPathSecond = {0.003f, 0.005f};

    // One radiating board with a 2x2 grid, three cells radiating.
    InstrumentData::resetSubModels(d.subModels);
    d.subModels[0].integer2 = 2;
    // One entry per grid cell, so the length must stay the square of the 2 above. The single 0
    // leaves a silent cell beside the radiating ones.
    d.subModels[0].vector7 = {1.0f, 1.0f, 1.0f, 0.0f};
    // The two stereo positions mirror each other in the first coordinate, and the mono position is
    // the point midway between them.
    d.stereoPositions = {std::vector<float>{-1.0f, 2.0f, 1.2f}, std::vector<float>{1.0f, 2.0f, 1.2f}};
    d.monoPosition = {0.0f, 2.0f, 1.2f};
}

}  // namespace

SyntheticInstrument::SyntheticInstrument() : recordings("synthetic-recordings", {}) {
    fillInstrument(data);
    // `param` keeps this pointer into the same object, which is why the struct can't be copied: a
    // copy's `param` would still point at the first one's data.
    param.setInstrumentData(&data);
    param.engineSettings().hostSampleRate = static_cast<float>(kSampleRate);
    param.engineSettings().requestedEngineRate = kSampleRate;
    // Prepares `param` only after the data is filled and the rates are set.
    refresh();

    samples.engineRate = static_cast<float>(kSampleRate);
    // Encodes one recording, appends it to the shared provider and lists where it lies. The
    // locations point at the member `recordings`, so `samples` must not be used after this object
    // is gone.
    const auto add = [&](int kind, int index, const std::vector<int16_t>& pcm, int channels) {
        SampleReference ref;
        ref.kind = kind;
        ref.index = index;
        ref.location = appendSample(recordings, pcm, channels, kSampleRate, true);
        samples.references.push_back(ref);
    };
    // Equal temperament from A4 = 440 Hz: note 48 is 21 semitones below, about 130.8 Hz, and note
    // 72 is 3 above, about 523.3 Hz. The 12.0 matters, since -21 / 12 in integers is -1 and would
    // give 220 Hz.
    const double f48 = 440.0 * std::pow(2.0, (48 - 69) / 12.0);
    const double f72 = 440.0 * std::pow(2.0, (72 - 69) / 12.0);
    // Attacks use the key as their index; the other kinds have a single recording each, at index
    // 0.
    add(0, kAttackKeys[0], sineSamples(f48, 0.5, 1200, 1, kSampleRate), 1);
    add(0, kAttackKeys[1], sineSamples(f72, 0.5, 800, 1, kSampleRate), 1);
    add(1, 0, noiseBurst(600, 1, 1u), 1);  // the shared (release) recording
    // Each burst has its own seed and length, so tests can tell the recordings apart.
    add(2, 0, noiseBurst(900, 2, 2u), 2);  // pedal down
    add(3, 0, noiseBurst(700, 2, 3u), 2);  // pedal up
}

// Writes only to `data` and doesn't call refresh(), so nothing that `param` has already prepared
// is rebuilt here.
void SyntheticInstrument::addRoom() {
    InstrumentExtras& e = data.instrumentExtras;
    e.reverbEarlyGain = 0.5f;
    e.reverbSpreadBase = 0.2f;
    e.reverbLevelConstant = 1;
    e.reverbTimeExponent = 1.0f;
    // The two patterns differ in length, five and four entries, as do the comb lists below, six
    // and five, so code that assumes equal lengths shows up in a test.
    e.reverbEarlyReflectionsFirst = {0.5f, 0.1f, 0.3f, 0.9f, 0.7f};
    e.reverbEarlyReflectionsSecond = {0.15f, 0.35f, 0.55f, 0.8f};
    e.reverbCombDelaysFirst = {0.061f, 0.073f, 0.079f, 0.089f, 0.097f, 0.107f};
    e.reverbCombDelaysSecond = {0.063f, 0.071f, 0.083f, 0.091f, 0.101f};
}

void SyntheticInstrument::refresh() {
    // The constructor takes this same path, so a new instrument and one whose user values were
    // changed are prepared alike.
    param.buildOutputList();
    param.updateCaches();
}

}  // namespace qndl::test
