// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/note_physics.h"

#include "bas/notices.h"
#include "synth/samples/sample_set.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qndl;

namespace {

// ----- velocity -----

struct VelocityCase {
    // Becomes the suffix of the test name through the generator, so it must be unique and made of
    // letters, digits and underscores only.
    const char* name;
    float dynamicsDb, ratio;
    // 0 selects the curve law, 1 the exponential law.
    int law;
    float curveDb;  // constant velocity curve
};

class VelocityGainTest : public ::testing::TestWithParam<VelocityCase> {};

// Walks the 128 steps from 0 to 1. The previous gain starts at 0, so the first comparison also
// rules out a negative gain. Equal neighbours pass, since gains held at the ceiling of 1 no longer
// rise.
TEST_P(VelocityGainTest, RisesWithVelocityAndNeverExceedsOne) {
    const VelocityCase& c = GetParam();
    InterpolatedData curve;
    curve.setConstant(c.curveDb);
    float previous = 0.0f;
    for (int i = 0; i <= 127; ++i) {
        const float v = static_cast<float>(i) / 127.0f;
        const float g = velocityGain(v, c.dynamicsDb, c.ratio, c.law, curve);
        EXPECT_LE(g, 1.0f) << c.name << " v=" << v;
        EXPECT_GE(g, previous) << c.name << " v=" << v;
        previous = g;
    }
}

// The loud curve is there to reach the ceiling: at full velocity the law gives 0.5 * (4/3)^2 =
// 0.889, and 12 dB more would make it about 3.54, so the gain has to be held at 1.
INSTANTIATE_TEST_SUITE_P(Cases, VelocityGainTest,
                         ::testing::Values(VelocityCase{"curve_law", 40.0f, 10.0f, 0, 0.0f},
                                           VelocityCase{"curve_law_loud_curve", 40.0f, 10.0f, 0, 12.0f},
                                           VelocityCase{"curve_law_small_range", 10.0f, 2.0f, 0, 3.0f},
                                           VelocityCase{"exponential_law", 40.0f, 10.0f, 1, 0.0f},
                                           VelocityCase{"exponential_law_ratio_below_one", 40.0f, 0.5f, 1, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VelocityGain, LawsAtTheirReferencePoints) {
    InterpolatedData flat;
    flat.setConstant(0.0f);
    EXPECT_NEAR(velocityGain(0.75f, 40.0f, 10.0f, 0, flat), 0.5f, 1e-6f);  // the power term is 1 at 3/4
    EXPECT_FLOAT_EQ(velocityGain(1.0f, 40.0f, 10.0f, 1, flat), 1.0f);
    // Velocity 0 is not silent under the exponential law: the gain bottoms out at about 0.006.
    EXPECT_NEAR(velocityGain(0.0f, 40.0f, 10.0f, 1, flat), std::exp(-40.0 * 0.115 / 0.9), 1e-7);
    // Curve law: 40 dB over a ratio of 10 makes the gain go with v squared.
    EXPECT_NEAR(velocityGain(0.375f, 40.0f, 10.0f, 0, flat), 0.125f, 1e-6f);
    InterpolatedData curve;
    // At velocity 0.5 this line reads -3 dB, a factor of 10^-0.15 = 0.708. The law gives 0.5 *
    // (0.5 / 0.75)^2 = 0.222, and the product is about 0.157.
    curve.setLine(0.0f, 1.0f, -6.0f, 0.0f);
    EXPECT_NEAR(velocityGain(0.5f, 40.0f, 10.0f, 0, curve), 0.5f * std::pow(2.0f / 3.0f, 2.0f) * std::pow(10.0f, -0.15f),
                1e-6f);
}

// A curve with two values per point cannot be read as decibels. It must act like a flat 0 dB
// curve, bit for bit, because both calls then do the same arithmetic.
TEST(VelocityGain, CurveOfAnotherDimensionCountsAsZeroDecibels) {
    InterpolatedData bad;
    bad.setConstantVector({3.0f, 4.0f});
    InterpolatedData flat;
    flat.setConstant(0.0f);
    EXPECT_EQ(velocityGain(0.3f, 40.0f, 10.0f, 0, bad), velocityGain(0.3f, 40.0f, 10.0f, 0, flat));
}

// ----- equaliser slope -----

TEST(EqualizerSlope, FitsTheHarmonicsAndHalvesARise) {
    // Slopes are in dB per Hz. A line rising 10 dB over 10000 Hz has slope 0.001 and is returned
    // as 0.0005, while the same fall comes back whole as -0.001.
    struct Case {
        const char* name;
        float x0, x1, y0, y1;  // the equaliser as a line
        float f0;
        float expected;
    };
    // A note at 5000 Hz has only one harmonic up to the 7000 Hz limit used in the next test, and a
    // line needs two points, so 10000 Hz is taken in too. A zero or NaN frequency gives slope 0.
    const Case cases[] = {
        {"flat", 0.0f, 10000.0f, 3.0f, 3.0f, 220.0f, 0.0f},
        {"rising is halved", 0.0f, 10000.0f, 0.0f, 10.0f, 220.0f, 0.0005f},
        {"falling is kept", 0.0f, 10000.0f, 0.0f, -10.0f, 220.0f, -0.001f},
        {"high note uses two harmonics", 0.0f, 20000.0f, 0.0f, -20.0f, 5000.0f, -0.001f},
        {"no frequency", 0.0f, 10000.0f, 0.0f, 10.0f, 0.0f, 0.0f},
        {"NaN frequency", 0.0f, 10000.0f, 0.0f, 10.0f, std::nanf(""), 0.0f},
    };
    for (const Case& c : cases) {
        InterpolatedData eq;
        eq.setLine(c.x0, c.x1, c.y0, c.y1);
        EXPECT_NEAR(equalizerSlope(c.f0, eq), c.expected, 2e-6f) << c.name;
    }
    InterpolatedData bad;
    bad.setConstantVector({1.0f, 2.0f});
    // A curve of the wrong dimension gives no slope at all, exactly 0.
    EXPECT_EQ(equalizerSlope(220.0f, bad), 0.0f);
}

// Repeats the fit independently in double, over the harmonics of 150 Hz up to 6900 Hz, the 46th.
// On a curve with bends the result depends on which harmonics are included, which a straight line
// would not reveal.
TEST(EqualizerSlope, EqualsTheLeastSquaresLineOfAShapedCurve) {
    InterpolatedData eq;
    eq.setFloatPoints({100.0f, 1000.0f, 3000.0f, 8000.0f}, {0.0f, -6.0f, 4.0f, -12.0f});
    const double f0 = 150.0;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (double x = f0; x <= 7000.0; x += f0) {
        const double y = eq.evaluate(static_cast<float>(x));
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    // The same halving of a rising slope as in the function under test, so the comparison holds
    // for either sign.
    if (slope > 0) slope *= 0.5;
    EXPECT_NEAR(equalizerSlope(150.0f, eq), slope, 1e-3 * std::fabs(slope));
}

// ----- attack recordings -----

struct BracketCase {
    const char* name;
    float pitch;
    // The order is by length, not by key: when two recordings are used, the longer one is expected
    // first.
    int first, second;  // indices into the recordings, -1 = none
    float w0, w1;
};

class AttackBracketTest : public ::testing::TestWithParam<BracketCase> {};

TEST_P(AttackBracketTest, PicksAndWeighsTheRecordingsAroundThePitch) {
    const BracketCase& c = GetParam();
    // Keys 40, 50 (longer), 60, 70; the one at 50 is the longest.
    static SampleBuffer buffers[4];
    const int frames[4] = {100, 400, 300, 200};
    for (int i = 0; i < 4; ++i) buffers[i].frames = frames[i];
    const AttackRecordings recordings{{40, &buffers[0]}, {50, &buffers[1]}, {60, &buffers[2]}, {70, &buffers[3]}};
    const AttackBracket b = bracketAttackRecordings(recordings, c.pitch);
    const auto at = [&](int i) { return i < 0 ? nullptr : &buffers[i]; };
    EXPECT_EQ(b.samples[0], at(c.first)) << c.name;
    EXPECT_EQ(b.samples[1], at(c.second)) << c.name;
    EXPECT_FLOAT_EQ(b.weights[0], c.w0) << c.name;
    EXPECT_FLOAT_EQ(b.weights[1], c.w1) << c.name;
}

// The upper recording's weight is the whole semitones above the lower one divided by their
// distance. At 43, between 40 and 50, that is 3 / 10 = 0.3 for key 50 and 0.7 for key 40. Key 50
// has 400 frames against 100, so the pair is swapped and each weight moves with its recording.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttackBracketTest,
    ::testing::Values(BracketCase{"below_the_first", 30.0f, 0, -1, 1.0f, 0.0f},
                      BracketCase{"on_the_first", 40.0f, 0, -1, 1.0f, 0.0f},
                      BracketCase{"above_the_last", 90.0f, 3, -1, 1.0f, 0.0f},
                      BracketCase{"on_the_last", 70.0f, 3, -1, 1.0f, 0.0f},
                      // 62.7: 2 whole semitones above 60, shorter 70 stays second.
                      BracketCase{"between", 62.7f, 2, 3, 0.8f, 0.2f},
                      // On an inner key: that recording weight 1, the one below 0 (both kept);
                      // the longer one comes first.
                      BracketCase{"on_an_inner_key", 60.0f, 1, 2, 0.0f, 1.0f},
                      // Between 40 and 50: the longer upper one becomes the first.
                      BracketCase{"longer_upper_first", 43.0f, 1, 0, 0.3f, 0.7f}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty list is valid input: both pointers are null and the first weight is 0, so a user of the
// bracket must check the pointers.
TEST(AttackBracket, NoRecordingsGiveNoSamples) {
    const AttackBracket none = bracketAttackRecordings({}, 60.0f);
    EXPECT_EQ(none.samples[0], nullptr);
    EXPECT_EQ(none.samples[1], nullptr);
    EXPECT_EQ(none.weights[0], 0.0f);
}

// ----- spectrum -----

TEST(ShapeSpectrum, EqualizerLidAndProfileScaleThePartials) {
    InterpolatedData eq, lid;
    eq.setConstant(6.0f);
    lid.setConstant(-10.0f);
    // Shorter than the spectrum on purpose: the third partial has no entry and must pass without a
    // profile change.
    const std::vector<float> profile{0.0f, -20.0f};
    SpectrumShape shape;
    shape.frequency = 100.0f;
    // The shape only points at the curves and the profile, so they have to outlive it.
    shape.logEqualizer = &eq;
    shape.lidCurve = &lid;
    shape.noteProfile = &profile;
    // Position 1 leaves the lid curve out and position 0 applies it in full. The first partial is
    // therefore 10^0.3 = 1.995 with the lid at 1, and 0.631 after the extra -10 dB at 0.
    for (const float lidPosition : {1.0f, 0.0f}) {
        shape.lidPosition = lidPosition;
        std::vector<float> s{1.0f, 1.0f, 0.5f};
        shapeSpectrum(s, shape);
        const float common = std::pow(10.0f, 0.3f) * (lidPosition == 1.0f ? 1.0f : std::pow(10.0f, -0.5f));
        EXPECT_NEAR(s[0], common, 1e-5f);
        EXPECT_NEAR(s[1], common * 0.1f, 1e-6f);
        EXPECT_NEAR(s[2], common * 0.5f, 1e-5f);
    }
}

TEST(ShapeSpectrum, EqualizerIsReadAtTheStiffPartialFrequencies) {
    InterpolatedData eq;  // dB over ln Hz: 0 dB at 100 Hz to -12 dB at 400 Hz
    eq.setLine(std::log(100.0f), std::log(400.0f), 0.0f, -12.0f);
    SpectrumShape shape;
    shape.frequency = 100.0f;
    shape.inharmonicity = 0.01f;
    shape.logEqualizer = &eq;
    std::vector<float> s{1.0f, 1.0f};
    shapeSpectrum(s, shape);
    // Partial k lies at k * f0 * sqrt(1 + B * k^2), here 203.96 Hz for the second. The curve gives
    // -6.17 dB there, a factor of about 0.491; reading it at 200 Hz would give 0.501, far outside
    // the tolerance.
    const float f2 = 200.0f * std::sqrt(1.04f);
    const float db = -12.0f * std::log(f2 / 100.0f) / std::log(4.0f);
    EXPECT_NEAR(s[1], std::pow(10.0f, 0.05f * db), 1e-5f);
}

TEST(ShapeSpectrum, CharacterWidensTheDistanceFromTheEnvelope) {
    SpectrumShape shape;
    shape.frequency = 100.0f;
    shape.envelopeLevel = 1.0f;
    shape.envelopeSlope = 0.5f;
    shape.characterCentre = 300.0f;
    shape.characterBandwidth = 1e6f;  // the whole spectrum inside the window
    shape.character = 2.0f;
    std::vector<float> s{0.5f, 0.1f, 0.5f};
    // shapeSpectrum works in place, so the input is kept for the comparison and for restarting the
    // later passes.
    const std::vector<float> before = s;
    shapeSpectrum(s, shape);
    for (size_t i = 0; i < s.size(); ++i) {
        // The envelope is a straight line in natural logarithm, falling 0.5 per partial from ln 1
        // = 0. For the first partial ln 0.5 = -0.693 lies 0.193 below it; character 2 doubles that
        // to 0.386, so the partial becomes about 0.412.
        const float g = -0.5f * static_cast<float>(i + 1);
        EXPECT_NEAR(std::log(s[i]) - g, 2.0f * (std::log(before[i]) - g), 1e-4f) << i;
    }
    // Far outside a narrow window, or in a window without width, nothing changes.
    for (const float width : {1.0f, 0.0f}) {
        shape.characterBandwidth = width;
        // With width 1 the centre is moved far from the partials at 100 to 300 Hz. With width 0 it
        // sits exactly on the second partial, so even a direct hit must leave the spectrum
        // unchanged and finite.
        shape.characterCentre = width > 0.0f ? 5000.0f : 200.0f;
        s = before;
        shapeSpectrum(s, shape);
        for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(s[i], before[i], 1e-6f) << width;
    }
}

// With equal positions the weighted sum over the plain sum is (0.5p + 0.5p) / (p + p) = 0.5 for
// each partial. The argument of 1.0, which tilts the spectrum in the next test, has no effect
// between equal levels.
TEST(PickupPair, EqualPickupsScaleByTheirLevel) {
    std::vector<float> s(6, 1.0f);
    applyPickupPair(s, 100.0f, 0.13f, 0.13f, 0.0f, 1.0f, 0.5f, 0.5f);
    for (float v : s) EXPECT_NEAR(v, 0.5f, 1e-5f);
}

TEST(PickupPair, OnePickupFiltersAndTilts) {
    std::vector<float> s(4, 1.0f);
    // Pickup b at a node of partial 2 with no level; pickup a alone.
    const float a = 0.2f, b = 0.5f, e = 1.0f, f = 0.0f, d = 2.0f, f0 = 100.0f;
    applyPickupPair(s, f0, a, b, 0.0f, d, e, f);
    for (int k = 1; k <= 4; ++k) {
        // p and q are how strongly partial k shows at each position. For k = 1 they are 0.588 and
        // 1, so the partial becomes 0.588 / 1.588 = 0.370 before a tilt of 10^0.001.
        const float p = std::sin(3.14159265f * a * k), q = std::sin(3.14159265f * b * k);
        float r = p + q;
        // Keeps the divisor away from zero where the two sines cancel. Partial 3 comes closest
        // with 0.951 - 1 = -0.049; its negative sum is also why the expected value is taken as a
        // magnitude.
        if (std::fabs(r) < 0.001f + 0.5f * std::fabs(e - f) * 0.0f) r = 0.001f;
        EXPECT_NEAR(s[k - 1], std::fabs(p * e / r) * std::pow(10.0f, 5e-6f * k * 1.0f * f0 * d), 1e-4f) << k;
    }
}

// ----- checked curves -----

TEST(InstrumentCurveAt, BadCurveIsNeutralWithOneWarning) {
    InterpolatedData good;
    good.setLine(0.0f, 100.0f, 0.0f, 1.0f);
    InterpolatedData bad;
    bad.setConstantVector({0.25f, 0.5f, 0.75f});
    // The warning count is shared by everything that warns, so only differences from this starting
    // value mean anything.
    const int before = warningCount();
    EXPECT_FLOAT_EQ(instrumentCurveAt(good, 50.0f, 9.0f, "test line"), 0.5f);
    EXPECT_EQ(warningCount(), before);
    // The 88 reads of one bad curve each return the neutral value but add a single warning between
    // them, so a faulty curve does not flood the notices.
    for (int note = 21; note <= 108; ++note) EXPECT_FLOAT_EQ(instrumentCurveAt(bad, note, 0.125f, "test strike"), 0.125f);
    EXPECT_EQ(warningCount(), before + 1);
    // Another bad curve in the same role is reported again.
    bad.setConstantVector({1.0f, 2.0f});
    EXPECT_FLOAT_EQ(instrumentCurveAt(bad, 60.0f, 0.125f, "test strike"), 0.125f);
    EXPECT_EQ(warningCount(), before + 2);
}

}  // namespace
