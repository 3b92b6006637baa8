// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/instrument_data.h"
#include "params/engine/engine_description.h"
#include "params/engine/rate_ratios.h"

#include "tests/support/curves.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qndl;

namespace {

// A small instrument: strings on notes 21 to 108, three string sections.
InstrumentData makeInstrument() {
    // Round values let expected results be worked out by hand, and a constant curve gives the same
    // value at every note. Getters look notes up in different ways: string counts by note, the
    // short tables by note - 1, section values by interpolation.
    InstrumentData d;
    d.noteRange = {21, 108};
    d.noteStringCounts.stringCounts.assign(128, 0);
    // Notes 21 to 30 get one string, 31 to 50 two and 51 to 108 three; entries below 21 stay 0.
    for (int n = 21; n <= 108; ++n) d.noteStringCounts.stringCounts[n] = n < 31 ? 1 : (n < 51 ? 2 : 3);
    // This note also lies outside noteRange and becomes the highest note once that range is
    // cleared.
    d.noteStringCounts.stringCounts[127] = 40;  // beyond what a note can have
    // The five section vectors below run parallel to these notes: entry i of each belongs to
    // sectionNotes[i].
    d.sectionNotes = {30, 60, 90};
    d.impedanceSections = {2.0f, 4.0f, 8.0f};
    d.cutoffSections = {1000.0f, 2000.0f, 3000.0f};
    d.qFactorSections = {1.0f, 2.0f, 3.0f};
    d.unisonDetuneSections = {0.5f, 1.0f, 1.5f};
    d.noteResonanceSections = {0.1f, 0.2f, 0.3f};
    // Inharmonicity: 0.5 e^(-0.05 (n-60)) + 0.5 e^(0.05 (n-60)) cents.
    d.inharmonicityLowGain = 0.5f;
    d.inharmonicityLowRate = -0.05f;
    d.inharmonicityCentreNote = 60.0f;
    d.inharmonicityHighGain = 0.5f;
    d.inharmonicityHighRate = 0.05f;
    // Three entries serve notes 1 to 3. Past the end the getters differ: inharmonicity gives 0,
    // while hammer noise and damping duration hold the last entry.
    d.inharmonicityTable = {1.0f, 2.0f, 3.0f};
    d.hammerNoiseTable = {10.0f, 20.0f, 30.0f};
    d.dampingDurationTable = {1.0f, 2.0f, 3.0f};
    d.hammerNoiseCurve = test::constantCurve(2.0f);
    // Two keys with five values each: the first five belong to key 0, the rest to key 100.
    d.hammerHardnessCurve.setFloatPoints({0.0f, 100.0f},
                                         {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.4f, 0.8f, 1.2f, 1.6f, 2.0f});
    d.volumeCurve = test::lineCurve(0.0f, 100.0f, 0.0f, 10.0f);
    d.keyReleaseNoiseLevel = 0.5f;
    d.instrumentExtras.lastDamperNote = 88.0f;
    d.instrumentExtras.damperPositionCurve = test::constantCurve(0.1f);
    d.characterCurve = test::constantCurve(2.0f);
    d.characterCentreFrequencyCurve = test::constantCurve(1500.0f);
    d.characterBandwidthCurve = test::constantCurve(300.0f);
    d.pickupSymmetryCurve = test::constantCurve(0.5f);
    d.pickupDistanceCurve = test::constantCurve(1.0f);
    d.quadraticEffectCurve = test::constantCurve(3.0f);
    d.quadraticEffectCurves[0].setConstantVector({1.0f, 2.0f, 3.0f});
    // Two values go with two-element vectors from the two curves. Set B below gets a value but no
    // curves.
    d.curveSetAValues = {100.0f, 200.0f};
    d.curveSetACurves[0].setConstantVector({-3.0f, -6.0f});
    d.curveSetACurves[1].setConstantVector({-1.0f, -2.0f});
    d.curveSetBValues = {50.0f};
    d.unisonWidthCurve = test::constantCurve(1.0f);                      // unison spread
    d.directSoundCurve = test::constantCurve(2.0f);                      // direct sound
    d.decayIncreaseCurve = test::lineCurve(20.0f, 100.0f, 5.0f, 25.0f);  // decay increase percent
    d.damperNoiseCurve = test::constantCurve(0.5f);                      // damper noise
    InstrumentData::resetSubModels(d.subModels);
    d.subModels[0].curve1 = test::lineCurve(0.0f, 1.0f, 2.0f, 4.0f);
    d.stereoPositions = {std::vector<float>{-1.0f, 0.0f, 1.0f}, std::vector<float>{1.0f, 0.0f, 1.0f}};
    d.monoPosition = {0.0f, 0.5f, 1.0f};
    return d;
}

// The set keeps a pointer to the instrument, so a test can change the instrument after SetUp and
// the getters see it. Declared first, the instrument is destroyed last; v refers into set and so
// has to follow it.
struct ParamFixture : ::testing::Test {
    InstrumentData instrument = makeInstrument();
    RParam set;
    UserValues& v = set.userValues();
    void SetUp() override {
        set.setInstrumentData(&instrument);
        // With this switch at 0 the noise gains are 0 and the user's damping factor is ignored, so
        // tests of those values need it on.
        v.actionNoisesSwitch = 1;
    }
};

}  // namespace

TEST_F(ParamFixture, InharmonicityFollowsTheModelAndTheLengthFactor) {
    EXPECT_NEAR(set.inharmonicityCentsAt(60), 1.0f, 1e-5);
    // Twenty notes above the centre the exponents are -1 and +1, giving about 1.54 cents.
    const float at80 = 0.5f * std::exp(-1.0f) + 0.5f * std::exp(1.0f);
    EXPECT_NEAR(set.inharmonicityCentsAt(80), at80, 1e-4);
    // Cents are scaled by ln 4 / 1200, so 1 cent is about 0.00116.
    EXPECT_NEAR(set.inharmonicityAt(60), std::log(4.0f) / 1200.0f, 1e-9);
    v.stringLength = 2.0f;  // twice as long: a quarter of the inharmonicity
    EXPECT_NEAR(set.inharmonicityCentsAt(60), 0.25f, 1e-5);
    v.stringLength = 0.0f;  // the factor is clamped at 0.1 and the cents at 1200
    // At length 0.1 the factor is 1 / 0.01 = 100, which lifts 1 cent only to 100. The larger gain
    // makes it 50.5 x 100 = 5050, enough to reach the limit.
    instrument.inharmonicityLowGain = 50.0f;
    EXPECT_FLOAT_EQ(set.inharmonicityCentsAt(60), 1200.0f);
    // The table reads entry note - 1 and gives 0 outside.
    EXPECT_EQ(set.inharmonicityTableAt(1), 1.0f);
    EXPECT_EQ(set.inharmonicityTableAt(3.2f), 3.0f);
    EXPECT_EQ(set.inharmonicityTableAt(0), 0.0f);
    EXPECT_EQ(set.inharmonicityTableAt(4), 0.0f);
}

TEST_F(ParamFixture, StringCountAndUnisonDetune) {
    EXPECT_EQ(set.stringCountAt(25), 1u);
    EXPECT_EQ(set.stringCountAt(40.4f), 2u);
    EXPECT_EQ(set.stringCountAt(60), 3u);
    EXPECT_EQ(set.stringCountAt(127), 31u);  // clamped
    EXPECT_EQ(set.stringCountAt(-1), 0u);    // outside the table
    EXPECT_EQ(set.stringCountAt(128), 0u);
    EXPECT_EQ(set.stringCountAt(10), 1u);    // in the table with 0: at least one string

    EXPECT_EQ(set.unisonDetuneAt(25), std::vector<float>({0.0f}));
    // Note 45: section value halfway between 0.5 (30) and 1.0 (60).
    std::vector<float> d = set.unisonDetuneAt(45);
    // The section value is the offset of the outer strings, so two strings sit at -0.75 and +0.75;
    // a third string would stay in the middle at 0.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(d[0], -0.75f, 1e-6);
    EXPECT_NEAR(d[1], 0.75f, 1e-6);
    v.unisonWidth = 2.0f;
    d = set.unisonDetuneAt(100);  // beyond the last section: 1.5
    ASSERT_EQ(d.size(), 3u);
    EXPECT_NEAR(d[0], -3.0f, 1e-6);
    EXPECT_NEAR(d[1], 0.0f, 1e-6);
    EXPECT_NEAR(d[2], 3.0f, 1e-6);
    v.unisonWidth = 100.0f;  // the product is clamped at 10
    // 1.5 x 10 = 15: the limit applies to the width factor, not to the final offset.
    EXPECT_NEAR(set.unisonDetuneAt(100)[2], 15.0f, 1e-5);
}

// Section values are interpolated, held at both ends, then scaled. Impedance at 75 is halfway from
// 4 to 8, so 6, and a user value of 0 counts as 0.1, giving 0.6.
TEST_F(ParamFixture, SectionTablesScaledByClampedUserValues) {
    EXPECT_FLOAT_EQ(set.impedanceAt(20), 2.0f);   // held below the first section
    EXPECT_FLOAT_EQ(set.impedanceAt(75), 6.0f);   // between 60 and 90
    EXPECT_FLOAT_EQ(set.cutoffFrequencyAt(120), 3000.0f);
    EXPECT_FLOAT_EQ(set.qFactorAt(45), 1.5f);
    EXPECT_FLOAT_EQ(set.baseNoteResonanceAt(60), 0.2f);
    v.impedance = 0.0f;  // clamped to 0.1
    EXPECT_FLOAT_EQ(set.impedanceAt(75), 0.6f);
    v.cutoffFreqFine = test::constantCurve(50.0f);  // clamped to 10
    EXPECT_FLOAT_EQ(set.cutoffFrequencyAt(30), 10000.0f);
    // A table without values is neutral.
    instrument.qFactorSections.clear();
    EXPECT_FLOAT_EQ(set.qFactorAt(45), 1.0f);
}

TEST_F(ParamFixture, HammerHardnessAndNoise) {
    // The three user values sit at velocities 0, 0.5 and 1; the points at 0.25 and 0.75 take the
    // mean of their neighbours.
    v.hammerHardnessPiano = 1.0f;
    v.hammerHardnessMezzo = 2.0f;
    v.hammerHardnessForte = 3.0f;
    std::vector<float> vel, hard;
    // Entry i of hard belongs to velocity vel[i]. Both vectors are passed again further down, so
    // the call has to replace their contents, not append.
    set.hammerHardnessAt(50, vel, hard);
    EXPECT_EQ(vel, std::vector<float>({0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    // Instrument at 50: 0.3, 0.6, 0.9, 1.2, 1.5; user 1, 1.5, 2, 2.5, 3.
    ASSERT_EQ(hard.size(), 5u);
    EXPECT_NEAR(hard[0], 0.3f, 1e-6);
    EXPECT_NEAR(hard[1], 0.9f, 1e-6);
    EXPECT_NEAR(hard[2], 1.8f, 1e-6);
    EXPECT_FLOAT_EQ(hard[3], 2.0f);  // 3.0 clamped
    EXPECT_FLOAT_EQ(hard[4], 2.0f);
    v.hammerHardnessPiano = -1.0f;
    set.hammerHardnessAt(50, vel, hard);
    EXPECT_EQ(hard[0], 0.0f);

    // Table (entry note - 1, held beyond) x clamp(2 x 1 x value, 0.1, 10).
    EXPECT_FLOAT_EQ(set.hammerNoiseAt(2), 40.0f);
    EXPECT_FLOAT_EQ(set.hammerNoiseAt(90), 60.0f);
    // The factor 2 x 0 is raised to 0.1, so 10 x 0.1 = 1; with 100 it is cut to 10, giving 100.
    v.hammerNoise = 0.0f;
    EXPECT_FLOAT_EQ(set.hammerNoiseAt(1), 1.0f);
    v.hammerNoise = 100.0f;
    EXPECT_FLOAT_EQ(set.hammerNoiseAt(1), 100.0f);
}

TEST_F(ParamFixture, VoicingGettersAndTheirClamps) {
    // Both functions run in the loop below, after the user values are reset, not while the table
    // is built.
    struct Case {
        const char* name;
        std::function<void()> setUser;
        std::function<float()> get;
        float expected;
    };
    // A user value multiplies the instrument curve, and the limits differ by getter: 2 x 30 = 60
    // becomes 10 for the character, 2 x 80 = 160 becomes 100 for the direct sound, 0.5 x 5 = 2.5
    // becomes 1 for the symmetry. The model curve rises from 5 at note 20 to 25 at note 100, so
    // note 60 gives 15 and note 120 holds 25.
    const std::vector<Case> cases = {
        {"character", [&] { v.character = 3.0f; }, [&] { return set.characterAt(60); }, 6.0f},
        {"character high", [&] { v.character = 30.0f; }, [&] { return set.characterAt(60); }, 10.0f},
        {"character low", [&] { v.character = 0.0f; }, [&] { return set.characterAt(60); }, 0.1f},
        {"centre", [] {}, [&] { return set.characterCentreFrequencyAt(60); }, 1500.0f},
        {"bandwidth", [] {}, [&] { return set.characterBandwidthAt(60); }, 300.0f},
        {"symmetry", [&] { v.pickupSymmetry = 1.0f; }, [&] { return set.pickupSymmetryAt(60); }, 0.5f},
        {"symmetry high", [&] { v.pickupSymmetry = 5.0f; }, [&] { return set.pickupSymmetryAt(60); }, 1.0f},
        {"distance low", [&] { v.pickupDistance = 0.0f; }, [&] { return set.pickupDistanceAt(60); }, 0.2f},
        {"distance high", [&] { v.pickupDistance = 9.0f; }, [&] { return set.pickupDistanceAt(60); }, 2.0f},
        {"quadratic", [&] { v.quadraticEffect = 2.0f; }, [&] { return set.quadraticEffectAt(60); }, 6.0f},
        {"quadratic high", [&] { v.quadraticEffect = 9.0f; }, [&] { return set.quadraticEffectAt(60); }, 10.0f},
        {"direct sound", [&] { v.directSoundDuration = 3.0f; }, [&] { return set.directSoundDurationAt(60); }, 6.0f},
        {"direct sound high", [&] { v.directSoundDuration = 80.0f; }, [&] { return set.directSoundDurationAt(60); }, 100.0f},
        {"direct sound low", [&] { v.directSoundDuration = -1.0f; }, [&] { return set.directSoundDurationAt(60); }, 0.0f},
        {"model curve", [] {}, [&] { return set.noteModelCurveAt(60); }, 15.0f},
        {"model curve held", [] {}, [&] { return set.noteModelCurveAt(120); }, 25.0f},
        {"sub-model curve", [] {}, [&] { return set.subModelCurveAt(0, 0.5f); }, 3.0f},
    };
    for (const Case& c : cases) {
        UserValues fresh;
        // v is a reference, so this assigns into the set and wipes what the previous case wrote.
        // It also returns the action switch to its default, so a case that depends on it must set
        // it in setUser.
        v = fresh;
        c.setUser();
        EXPECT_NEAR(c.get(), c.expected, 1e-4) << c.name;
    }
}

TEST_F(ParamFixture, VectorCurvesAndCurveSets) {
    EXPECT_EQ(set.quadraticEffectCurveSetAt(60), std::vector<float>({1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(set.quadraticEffectTripletAt(60).empty());  // the instrument has none
    std::vector<float> f, a, b;
    set.curveSetAAt(60, f, a, b);
    EXPECT_EQ(f, std::vector<float>({100.0f, 200.0f}));
    EXPECT_EQ(a, std::vector<float>({-3.0f, -6.0f}));
    EXPECT_EQ(b, std::vector<float>({-1.0f, -2.0f}));
    // The vectors still hold the results of set A, so an empty a shows that the call clears its
    // outputs. The value list is returned even without curves.
    set.curveSetBAt(60, f, a, b);
    EXPECT_EQ(f, std::vector<float>({50.0f}));
    EXPECT_TRUE(a.empty());
    // A multi-curve whose values do not fit its dimension gives nothing.
    instrument.quadraticEffectCurves[0].values.push_back(4.0f);
    EXPECT_TRUE(set.quadraticEffectCurveSetAt(60).empty());
}

TEST_F(ParamFixture, ActionAndLevelGains) {
    // Damper position: the instrument's curve while the user value is 0.
    v.damperPosition = 0.0f;
    EXPECT_FLOAT_EQ(set.damperPositionAt(60), 0.1f);
    v.damperPosition = 0.2f;
    v.damperPositionFine = test::constantCurve(1.5f);
    // The user value replaces the instrument's 0.1 instead of scaling it: 0.2 x 1.5 = 0.3.
    EXPECT_FLOAT_EQ(set.damperPositionAt(60), 0.3f);

    // Damping duration: table x clamp(user, 0.01, 15), all clamped to [0.005, 50].
    v.dampingDuration = 2.0f;
    EXPECT_FLOAT_EQ(set.dampingDurationAt(2), 4.0f);
    // The factor stops at 15: 3 x 15 = 45, still under the overall limit of 50.
    v.dampingDuration = 100.0f;
    EXPECT_FLOAT_EQ(set.dampingDurationAt(3), 45.0f);
    // The single entry is held for note 50, and 10 x 15 = 150 now meets the overall limit.
    instrument.dampingDurationTable = {10.0f};
    EXPECT_FLOAT_EQ(set.dampingDurationAt(50), 50.0f);
    v.actionNoisesSwitch = 0;  // the user factor is 1 with the action off
    EXPECT_FLOAT_EQ(set.dampingDurationAt(50), 10.0f);
    instrument.dampingDurationTable = {0.0f};
    EXPECT_FLOAT_EQ(set.dampingDurationAt(50), 0.005f);

    // Damper noise: on, at or below the last damper (instrument 88 for -1).
    v.actionNoisesSwitch = 1;
    v.lastDamper = -1.0f;
    v.damperNoise = -6.0f;
    // Decibels become a factor by 10^(dB / 20), here times the curve's 0.5: about 0.25.
    EXPECT_NEAR(set.damperNoiseGainAt(88), 0.5f * std::pow(10.0f, -6.0f / 20.0f), 1e-6);
    // The last damper itself still sounds, so 88 has a gain and 89 has none until lastDamper is
    // raised.
    EXPECT_EQ(set.damperNoiseGainAt(89), 0.0f);
    v.lastDamper = 100.0f;
    EXPECT_GT(set.damperNoiseGainAt(89), 0.0f);
    v.damperNoise = 40.0f;  // clamped to 24 dB
    EXPECT_NEAR(set.damperNoiseGainAt(60), 0.5f * std::pow(10.0f, 24.0f / 20.0f), 1e-4);
    v.damperNoise = -95.0f;  // below -90 dB: silent
    EXPECT_EQ(set.damperNoiseGainAt(60), 0.0f);
    // Back at 0 dB, the silence checked next can only come from the switch.
    v.damperNoise = 0.0f;
    v.actionNoisesSwitch = 0;
    EXPECT_EQ(set.damperNoiseGainAt(60), 0.0f);

    // Key release noise: [-96, 32] dB, times the instrument's level.
    v.actionNoisesSwitch = 1;
    v.keyReleaseNoise = 50.0f;
    EXPECT_NEAR(set.keyReleaseNoiseGainAt(60), 0.5f * std::pow(10.0f, 32.0f / 20.0f), 1e-3);
    v.keyReleaseNoise = -10.0f;
    // The two values add up to -95 dB. That is inside the range of -96 to 32, yet the gain is
    // exactly 0, so the cut to silence lies above the lower limit.
    v.keyReleaseNoiseFine = test::constantCurve(-85.0f);
    EXPECT_EQ(set.keyReleaseNoiseGainAt(60), 0.0f);
    v.actionNoisesSwitch = 0;
    v.keyReleaseNoiseFine = test::constantCurve(0.0f);
    EXPECT_EQ(set.keyReleaseNoiseGainAt(60), 0.0f);

    // Note volume: instrument dB + Volume Fine, clamped to [-50, 20].
    EXPECT_NEAR(set.noteVolumeGainAt(60), std::pow(10.0f, 6.0f / 20.0f), 1e-5);
    // 6 + 30 = 36 dB is cut to 20 dB, a factor of 10.
    v.volumeFine = test::constantCurve(30.0f);
    EXPECT_NEAR(set.noteVolumeGainAt(60), 10.0f, 1e-4);
    // 6 - 90 = -84 dB is raised to -50 dB: unlike the noise gains, this one does not drop to 0.
    v.volumeFine = test::constantCurve(-90.0f);
    EXPECT_NEAR(set.noteVolumeGainAt(60), std::pow(10.0f, -50.0f / 20.0f), 1e-7);
}

TEST_F(ParamFixture, CachesOutputListAndPositions) {
    v.outputMode = 3;
    v.mics[1].enabled = 1;
    v.mics[4].enabled = 1;
    v.velocity.setLine(0.0f, 1.0f, 0.0f, 2.0f);  // values above 1 are clamped
    // The output list has to be built first, since updateCaches asserts that the set is prepared.
    set.buildOutputList();
    set.updateCaches();
    EXPECT_EQ(set.lowestNote(), 21);
    EXPECT_EQ(set.highestNote(), 108);
    EXPECT_EQ(set.pedalThreshold(), 0.5f);
    EXPECT_EQ(set.outputSources(), std::vector<unsigned>({1, 4}));
    // The argument is a place in the output list, not a microphone number: place 1 holds
    // microphone 4.
    EXPECT_EQ(set.outputSourcePosition(1), v.mics[4].position);
    const auto& map = set.responseMap(Param::kVelocityMap);
    EXPECT_NEAR(map[0], 0.0f, 1e-7);
    // Entry i stands for i / 127, so 30 gives 2 x 30 / 127. Entry 64 would give 128 / 127 and is
    // cut to 1.
    EXPECT_NEAR(map[30], 60.0f / 127.0f, 1e-6);
    EXPECT_EQ(map[64], 1.0f);
    EXPECT_EQ(map[128], 1.0f);
    const auto& sustain = set.responseMap(Param::kSustainVelocityMap);
    EXPECT_NEAR(sustain[127], 1.0f, 1e-6);
    // The equalizer keys become natural logarithms.
    ASSERT_EQ(set.logEqualizer().keys.size(), 2u);
    // 60 and 14000 are the keys of the default equalizer, which this test leaves alone.
    EXPECT_NEAR(set.logEqualizer().keys[0], std::log(60.0f), 1e-5);
    EXPECT_NEAR(set.logEqualizer().keys[1], std::log(14000.0f), 1e-4);

    // The microphones enabled above no longer count: mode 1 takes the two stereo positions and
    // mode 2 the single mono one.
    v.outputMode = 1;
    set.buildOutputList();
    EXPECT_EQ(set.outputSources(), std::vector<unsigned>({0, 1}));
    EXPECT_EQ(set.outputSourcePosition(1), std::vector<float>({1.0f, 0.0f, 1.0f}));
    v.outputMode = 2;
    set.buildOutputList();
    EXPECT_EQ(set.outputSources(), std::vector<unsigned>({0}));
    EXPECT_EQ(set.outputSourcePosition(0), instrument.monoPosition);
    // Head: the ears at +-(17 cm / 2) along the head angle.
    v.outputMode = 4;
    v.head = {1.0f, 2.0f, 1.5f};
    // A diameter of 20 cm puts each ear 0.1 m from the centre. At 90 degrees the shift falls on
    // the second coordinate: 2 - 0.1 = 1.9 on the left and 2 + 0.1 = 2.1 on the right.
    v.headDiameter = 20.0f;
    v.headAngle = 90.0f;
    set.buildOutputList();
    const std::vector<float> left = set.outputSourcePosition(0);
    const std::vector<float> right = set.outputSourcePosition(1);
    EXPECT_NEAR(left[0], 1.0f, 1e-6);
    EXPECT_NEAR(left[1], 1.9f, 1e-6);
    EXPECT_NEAR(right[1], 2.1f, 1e-6);
    EXPECT_EQ(right[2], 1.5f);

    // Without an instrument range the notes with strings decide.
    instrument.noteRange.clear();
    // The first non-zero count is at 21 and the last at 127; the zeros from 109 to 126 do not end
    // the range.
    set.updateCaches();
    EXPECT_EQ(set.lowestNote(), 21);
    EXPECT_EQ(set.highestNote(), 127);
}

TEST(ParamRates, EngineSampleRateForTheRateTable) {
    struct Case {
        float host;
        int32_t requested;
        int ratio;
        float engine;
    };
    // The index selects 1:1, 3:2, 2:1, 3:1, 4:1 or 5:1, whichever is nearest to host / requested,
    // and the engine runs at host / ratio rather than at the requested rate. For 96000 / 44100 =
    // 2.18 that is 2:1, so 48000. A request of 0 falls back to 1:1.
    const std::vector<Case> cases = {
        {44100, 44100, 0, 44100}, {48000, 48000, 0, 48000}, {66150, 44100, 1, 44100},
        {88200, 44100, 2, 44100}, {96000, 44100, 2, 48000}, {132300, 44100, 3, 44100},
        {176400, 44100, 4, 44100}, {192000, 44100, 4, 48000}, {192000, 38400, 5, 38400},
        {96000, 29400, 3, 32000},  // 3.27: nearest 3:1
        {44100, 29400, 1, 29400},  // 1.5: exactly 3:2
        {44100, 36000, 0, 44100},  // 1.225: nearer 1:1 than 3:2
        {44100, 33075, 1, 29400},  // 1.333: nearer 3:2
        {44100, 1, 0, 44100},      // no ratio within 10
        {44100, 0, 0, 44100},
    };
    for (const Case& c : cases) {
        RParam set;
        set.engineSettings().hostSampleRate = c.host;
        set.engineSettings().requestedEngineRate = c.requested;
        EXPECT_EQ(EngineSettings::rateRatioIndex(set.engineSettings()), c.ratio) << c.host << "/" << c.requested;
        EXPECT_FLOAT_EQ(set.engineSampleRate(), c.engine) << c.host << "/" << c.requested;
    }
    EXPECT_EQ(rateRatioCount(), 6);
    // Equal distance: 2.5 lies between 2:1 and 3:1; the first wins.
    EXPECT_EQ(nearestRateRatio(2.5f, 1.0f), 2);
}

TEST(ParamRates, ClampEngineSettings) {
    RParam set;
    EngineSettings& s = set.engineSettings();
    s.hostSampleRate = 8000.0f;
    s.requestedEngineRate = 250000;
    Param::clampEngineSettings(set);
    EXPECT_EQ(s.hostSampleRate, 11000.0f);
    EXPECT_EQ(s.requestedEngineRate, 192000);
    // 55000 / 11000 picks 5:1, an engine rate of 11000: kept.
    s.hostSampleRate = 55000.0f;
    s.requestedEngineRate = 11000;
    Param::clampEngineSettings(set);
    EXPECT_EQ(s.requestedEngineRate, 11000);
    // 44100 / 4000 picks 4:1 (11025): kept; 60000 / 5000 picks 5:1 (12000).
    s.hostSampleRate = 50000.0f;
    // 50000 / 9000 = 5.56 lies beyond the largest ratio and still picks 5:1.
    s.requestedEngineRate = 9000;  // 5:1 gives 10000, below 11000
    Param::clampEngineSettings(set);
    EXPECT_EQ(s.requestedEngineRate, 11000);
    // NaN is neither below nor above a limit, so two plain comparisons would let it through; it
    // has to end at the minimum.
    s.hostSampleRate = std::nanf("");
    Param::clampEngineSettings(set);
    EXPECT_EQ(s.hostSampleRate, 11000.0f);
}

TEST(ParamCopy, RParamCopiesMemberByMember) {
    InstrumentData instrument = makeInstrument();
    RParam a;
    a.setInstrumentData(&instrument);
    a.userValues().volume = -9.0f;
    a.engineSettings().polyphony = 64;
    a.buildOutputList();
    a.updateCaches();
    RParam b;
    // The instrument is shared by pointer, so it has to outlive both sets, while the cached notes
    // and the prepared state come along without a rebuild.
    b = a;
    EXPECT_EQ(b.instrumentData(), &instrument);
    EXPECT_EQ(b.userValues().volume, -9.0f);
    EXPECT_EQ(b.engineSettings().polyphony, 64);
    EXPECT_TRUE(b.isPrepared());
    EXPECT_EQ(b.lowestNote(), 21);
    // A damaged guard word would end the process here, so returning from the call is the result
    // being tested.
    Param::check(b, "test");
}

TEST(ParamDeathTest, BrokenInvariants) {
    InstrumentData instrument = makeInstrument();
    RParam set;
    set.setInstrumentData(&instrument);
    // Each death statement runs in a child process, so set itself stays unprepared until
    // buildOutputList is called below.
    EXPECT_DEATH(set.outputSources(), "marap:1072: failed assertion");
    EXPECT_DEATH(set.updateCaches(), "params/engine/param_set\\.cpp:[0-9]+: failed assertion `prepared_'");
    EXPECT_DEATH(set.subModelCurveAt(1, 60), "marap:1091: failed assertion");
    set.buildOutputList();
    // The default output mode uses the two stereo positions, so 2 is one past the end.
    EXPECT_DEATH(set.outputSourcePosition(2), "maraq:540: failed assertion");
    instrument.stereoPositions[0].clear();  // not 3 values
    EXPECT_DEATH(set.outputSourcePosition(0), "maraq:563: failed assertion");
    // There are six ratios, so 6 is the first invalid index.
    EXPECT_DEATH(rateRatioHostPart(6), "maraq.cc:500: failed assertion");
    EXPECT_DEATH(rateRatioEnginePart(6), "maraq.cc:504: failed assertion");
    RParam empty;
    // With no instrument attached the getter must stop instead of reading through a null pointer.
    EXPECT_DEATH(empty.hammerNoiseAt(60), "params/engine/param_set\\.cpp:[0-9]+: failed assertion `d != nullptr'");
}

TEST(ParamDeathTest, CorruptedGuardWordIsFatal) {
    InstrumentData instrument = makeInstrument();
    RParam set;
    set.setInstrumentData(&instrument);
    // Param::check ends the process with exit code 1 instead of aborting, hence EXPECT_EXIT. The
    // overwrite happens in the child process, so the parent's guard word stays intact. The message
    // must show the value found, 00001234, after either of two tags.
    EXPECT_EXIT(
        {
            set.userValues().lastGuard.overwrite(0x1234u);
            Param::check(set, "test");
        },
        ::testing::ExitedWithCode(1), "corrupted 2d76616c:00001234!!|corrupted 76616c73:00001234!!");
}
