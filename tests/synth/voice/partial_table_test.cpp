// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/partial_table.h"

#include "model/piano_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qndl {
namespace {

// A note of `strings` strings and 8 harmonic partials at 110 Hz whose blow
// leaves the amplitudes alone unless a test sets a shaping parameter: the
// hardness is 1 (hammer slope 0 with an envelope slope of 0), no profile, no
// soft pedal, no randomness.
struct ShapingFixture {
    SharedNoteParams shared;
    NoteModel model;
    PartialTable table;
    RandomStream random;
    static constexpr int kPartials = 8;

    explicit ShapingFixture(int strings = 3) {
        model.sharedParams = &shared;
        model.key = 45;
        (void)model.frequency.set(110.0f);
        (void)model.engineRate.set(44100.0f);
        (void)model.envelopeSlope.set(0.0f);
        (void)model.hammerSpectrumOffsets.set({0.0f, 0.0f, 0.0f});
        model.hardnessVelocities = {0.0f, 1.0f};
        model.hardnessValues = {1.0f, 1.0f};
        model.modelStrikePoint = 0.12f;
        model.partialLevelsSoft.assign(kPartials, 0.0f);
        model.partialLevelsHard.assign(kPartials, 0.0f);
        shared.amplitudeNorm = 1.0f;
        shared.maxPartialFrequency = 20000.0f;
        shared.nonlinearityMode = 2.0f;  // neither phantoms nor waveshaper
        shared.strikePointWeights = {0.01f, 1.0f, 0.5f};
        for (ModeMatrix* m : {&model.modes.frequencies, &model.modes.decays, &model.modes.amplitudes,
                              &model.modes.phases})
            m->resize(strings, kPartials);
        for (int s = 0; s < strings; ++s)
            for (int p = 0; p < kPartials; ++p) {
                model.modes.frequencies.at(s, p) = 110.0f * (p + 1) * (1.0f + 0.001f * s);
                model.modes.decays.at(s, p) = 1.0f + p;
                model.modes.amplitudes.at(s, p) = 1.0f / (p + 1);
                model.modes.phases.at(s, p) = 0.1f * s;
            }
        table.resizeCapacity(2048);
    }

    HammerResult shape(const BlowInputs& blow) {
        EXPECT_TRUE(table.loadFromModel(model));
        return applyHammerSpectrum(table, model, blow, 1.0f, random);
    }
};

BlowInputs blowAt(float strikePoint, float velocity = 0.5f) {
    BlowInputs b;
    b.velocity = velocity;
    b.strikePoint = strikePoint;
    return b;
}

TEST(PartialTable, LoadLaysOutByPartialAndCutsAtCapacity) {
    ShapingFixture f(3);
    ASSERT_TRUE(f.table.loadFromModel(f.model));
    EXPECT_EQ(f.table.strings, 3);
    EXPECT_EQ(f.table.partials, 8);
    EXPECT_FLOAT_EQ(f.table.at(f.table.frequency, 2, 1), 330.0f * 1.001f);
    EXPECT_FLOAT_EQ(f.table.frequency[2 * 3 + 1], 330.0f * 1.001f);
    EXPECT_FLOAT_EQ(f.table.slowestDecay(), 1.0f);
    PartialTable small;
    small.resizeCapacity(12);
    EXPECT_FALSE(small.loadFromModel(f.model));
    EXPECT_EQ(small.partials, 4);
    EXPECT_FLOAT_EQ(small.at(small.amplitude, 3, 2), 0.25f);
}

TEST(PartialTable, StrikePointWithinATenThousandthLeavesTheAmplitudes) {
    ShapingFixture f;
    f.shape(blowAt(0.12f + 5e-5f));
    for (int p = 0; p < 8; ++p) EXPECT_FLOAT_EQ(f.table.at(f.table.amplitude, p, 0), 1.0f / (p + 1));
}

TEST(PartialTable, StrikePointReshapesEachRowByTheWeightRatio) {
    ShapingFixture f;
    f.shape(blowAt(0.25f));
    auto weight = [](float x, int p) {
        const float s = std::fabs(std::sin(M_PI * x * (p + 1)) + 0.5f * std::sin(M_PI * x * 3 * (p + 1))) *
                        (1.0f - p / 8.0f);
        return std::max(0.01f, s);
    };
    for (int p = 0; p < 8; ++p)
        EXPECT_NEAR(f.table.at(f.table.amplitude, p, 1), 1.0f / (p + 1) * weight(0.25f, p) / weight(0.12f, p), 1e-5f) << p;
}

struct SlopeCase {
    const char* name;
    float hardness;  // m
    bool hard;       // hammer slope > 0
};

class HammerSlopeTest : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(HammerSlopeTest, SlopeChoosesOffsetProfileAndBounds) {
    ShapingFixture f;
    (void)f.model.envelopeSlope.set(0.5f);
    (void)f.model.hammerSpectrumOffsets.set({220.0f, 330.0f, 440.0f});
    f.model.hardnessValues = {GetParam().hardness, GetParam().hardness};
    f.model.partialLevelsHard.assign(8, 0.2f);
    f.model.partialLevelsSoft.assign(8, -0.3f);
    f.model.hammerSlopeFloor = -3.0f;
    const HammerResult r = f.shape(blowAt(0.12f));
    const float m = GetParam().hardness;
    const float slope = (1.0f - 1.01f / (m + 0.00999999f)) * 0.5f;
    EXPECT_NEAR(r.hammerSlope, slope, 1e-6f);
    EXPECT_EQ(r.hammerSlope > 0.0f, GetParam().hard);
    for (int p = 0; p < 8; ++p) {
        float L;
        if (GetParam().hard) {  // third offset (440 Hz = 4 f1), bounds [0, 20]
            L = slope / 0.5f * 0.2f + std::clamp((p - 4.0f) * slope, 0.0f, 20.0f);
        } else {                // first offset (2 f1), bounds [floor, 0]
            L = (1.0f - m) * -0.3f + std::clamp((p - 2.0f) * slope, -3.0f, 0.0f);
        }
        EXPECT_NEAR(f.table.at(f.table.amplitude, p, 0), std::exp(L) / (p + 1), 1e-5f) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Blows, HammerSlopeTest,
                         ::testing::Values(SlopeCase{"hard", 3.0f, true}, SlopeCase{"soft", 0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExtraCase {
    const char* name;
    float ratio;
    float maxFrequency;
    int rows;
    bool silent;
};

class ExtraPartialTest : public ::testing::TestWithParam<ExtraCase> {};

TEST_P(ExtraPartialTest, ExtraRowsFollowTheirRatios) {
    const ExtraCase& c = GetParam();
    ShapingFixture f;
    f.model.extraPartialRatios = {c.ratio};
    f.model.extraPartialLevelsSoft = {0.0f};
    f.model.extraPartialLevelsHard = {0.0f};
    f.shared.maxPartialFrequency = c.maxFrequency;
    const HammerResult r = f.shape(blowAt(0.12f));
    EXPECT_EQ(r.firstExtraRow, 8);
    EXPECT_EQ(r.extraRows, c.rows);
    EXPECT_EQ(f.table.partials, 8 + c.rows);
    if (c.rows == 0) return;
    const int row = static_cast<int>(std::lround(std::max(1.0f, c.ratio)));
    EXPECT_FLOAT_EQ(f.table.at(f.table.frequency, 8, 1), c.ratio * 110.0f * 1.001f);
    EXPECT_FLOAT_EQ(f.table.at(f.table.decay, 8, 1), 3.0f * (1.0f + (row - 1)));
    EXPECT_EQ(f.table.at(f.table.amplitude, 8, 1) == 0.0f, c.silent);
    EXPECT_EQ(f.table.at(f.table.phase, 8, 1), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Ratios, ExtraPartialTest,
                         ::testing::Values(ExtraCase{"matched", 2.7f, 20000.0f, 1, false},
                                           ExtraCase{"aboveTheLimit", 2.7f, 200.0f, 1, true},
                                           ExtraCase{"beyondTheRows", 12.0f, 20000.0f, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NonlinearCase {
    const char* name;
    float mode;
    float limit;  // phantom frequency limit
    int addedRows;
    bool shaper;
};

class NonlinearityTest : public ::testing::TestWithParam<NonlinearCase> {};

TEST_P(NonlinearityTest, PhantomsOrWaveshaper) {
    const NonlinearCase& c = GetParam();
    ShapingFixture f;
    f.model.quadraticEffect = 0.5f;
    f.shared.nonlinearityMode = c.mode;
    f.shared.phantomFrequencyLimit = c.limit;
    f.shared.waveshaperRatio = 2.0f;
    f.shape(blowAt(0.12f));
    const WaveshaperCoefficients w = applyUnisonPhantomsAndNorm(f.table, f.model, 0.8f);
    EXPECT_EQ(f.table.partials, 8 + c.addedRows);
    EXPECT_EQ(w.shapeA != 0.0f, c.shaper);
    if (c.shaper) {
        EXPECT_FLOAT_EQ(w.shapeA, 21.0f / 45.0f * 0.5f);
        EXPECT_FLOAT_EQ(w.shapeB, 2.0f * w.shapeA);
    }
    if (c.addedRows > 0) {
        // The first pair: 2 f1 and f1 + f2 on every string.
        EXPECT_FLOAT_EQ(f.table.at(f.table.frequency, 8, 0), 220.0f);
        EXPECT_FLOAT_EQ(f.table.at(f.table.frequency, 9, 0), 330.0f);
    }
    // Normalised: the root of the sum of squares is the norm.
    EXPECT_NEAR(std::sqrt(f.table.amplitude.sumOfSquares()), 1.0f, 1e-5);
}

// f0 = 110: u = ceil(0.5 limit / 110). 440 Hz gives u = 2 (no row);
// 1100 Hz gives u = 5, rows 0..2 below 550 Hz (110, 220, 330): 6 rows.
INSTANTIATE_TEST_SUITE_P(Modes, NonlinearityTest,
                         ::testing::Values(NonlinearCase{"phantomsNone", 0.0f, 440.0f, 0, false},
                                           NonlinearCase{"phantoms", 0.0f, 1100.0f, 6, false},
                                           NonlinearCase{"waveshaper", 1.0f, 1100.0f, 0, true},
                                           NonlinearCase{"neither", 2.0f, 1100.0f, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PartialTable, UnisonDetuneScalesWithVelocity) {
    ShapingFixture f;
    f.model.quadraticEffect = 1.0f;
    f.shared.unisonDetuneVelocityFactor = 1.5f;
    f.shape(blowAt(0.12f));
    (void)applyUnisonPhantomsAndNorm(f.table, f.model, 1.0f);
    // s' = 1 x 1 x 0.5 x 60 / 45 + 1 = 5/3: the 0.2 % detune of string 3
    // becomes 0.333 %.
    const double sPrime = 0.5 * 60.0 / 45.0 + 1.0;
    for (int p = 0; p < 8; ++p)
        EXPECT_NEAR(f.table.at(f.table.frequency, p, 2) / f.table.at(f.table.frequency, p, 0), 1.0 + 0.002 * sPrime, 1e-6);
}

}  // namespace
}  // namespace qndl
