// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/temperaments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

double cents(double ratio) {
    return 1200.0 * std::log2(ratio);
}

const double kPC = cents(531441.0 / 524288.0);
const double kSC = cents(81.0 / 80.0);

// Degree offsets from C (index 0 = C#, ..., 10 = B) of each temperament,
// derived here from interval ratios and comma fractions.
struct Expected {
    int temperament;
    int degree;  // 1..11 semitones above C
    double cents;
} const kExpected[] = {
    // Pythagorean: pure fifths from Eb to G#.
    {1, 7, cents(3.0 / 2.0)},
    {1, 2, cents(9.0 / 8.0)},
    {1, 4, cents(81.0 / 64.0)},
    {1, 3, cents(32.0 / 27.0)},
    {1, 8, cents(6561.0 / 4096.0)},
    {1, 1, cents(2187.0 / 2048.0)},
    // Quarter-comma meantone: pure major thirds C-E, and fifths a quarter
    // syntonic comma narrow.
    {2, 4, cents(5.0 / 4.0)},
    {2, 7, cents(1.5) - kSC / 4},
    {2, 1, 7 * (cents(1.5) - kSC / 4) - 4 * 1200},
    {2, 3, 2 * 1200 - 3 * (cents(1.5) - kSC / 4)},
    // Werckmeister III.
    {3, 7, cents(1.5) - kPC / 4},
    {3, 4, 4 * cents(1.5) - 3 * kPC / 4 - 2400},
    {3, 6, 6 * cents(1.5) - kPC - 3 * 1200},
    {3, 5, cents(4.0 / 3.0)},
    // Kirnberger III: pure third C-E, F#-C# narrowed by the schisma.
    {4, 4, cents(5.0 / 4.0)},
    {4, 1, 7 * cents(1.5) - kSC - (kPC - kSC) - 4 * 1200},
    {4, 10, 2 * 1200 - 2 * cents(1.5)},
    // Vallotti: six fifths F..B narrowed by 1/6 comma.
    {5, 10, 1000.0},
    {5, 11, 5 * cents(1.5) - 5 * kPC / 6 - 2 * 1200},
    {5, 4, 4 * cents(1.5) - 4 * kPC / 6 - 2400},
};

TEST(Temperaments, EqualTemperamentsAndTableShape) {
    for (int t = 0; t < kTemperamentCount; ++t) {
        float out[12];
        computeTemperamentCents(t, out);
        EXPECT_EQ(out[11], 1200.0f) << t;
        for (int d = 0; d < 11; ++d) {
            EXPECT_GT(out[d], d == 0 ? 0.0f : out[d - 1]) << "temperament " << t << " degree " << d + 1;
            EXPECT_NEAR(out[d], 100.0f * (d + 1), 30.0f);
            if (t == 0 || t == 6) {
                EXPECT_FLOAT_EQ(out[d], 100.0f * (d + 1));
            }
        }
        EXPECT_STRNE(temperamentName(t), "");
    }
    EXPECT_STREQ(temperamentName(7), "");
    EXPECT_FALSE(temperamentExists(-1));
    EXPECT_FALSE(temperamentExists(7));
}

TEST(Temperaments, HistoricalTemperamentsMatchTheirIntervals) {
    for (const Expected& e : kExpected) {
        float out[12];
        computeTemperamentCents(e.temperament, out);
        EXPECT_NEAR(out[e.degree - 1], e.cents, 1e-3) << "temperament " << e.temperament << " degree " << e.degree;
    }
}

TEST(TemperamentsDeath, UnknownTemperamentIsFatal) {
    float out[12];
    EXPECT_DEATH(computeTemperamentCents(7, out), "Temperament 7 does not exist");
}

TEST(KeyboardMapping, DefaultAndItsNames) {
    KeyboardMapping m;
    EXPECT_TRUE(m.isDefault());
    m.name = "Default mapping (linear)";
    EXPECT_TRUE(m.isDefault());
    m.name = "Mine";
    EXPECT_FALSE(m.isDefault());
    m.setDefault();
    m.keyMap[3] = -1;
    EXPECT_FALSE(m.isDefault());
    m.setDefault();
    m.referenceFrequency = 442.0f;
    EXPECT_FALSE(m.isDefault());
    m.setDefault();
    EXPECT_EQ(m.name, "Default");
    EXPECT_EQ(m.keyMap.size(), 12u);
}

TEST(MicrotonalTuning, DefaultAndReferenceDegree) {
    MicrotonalTuning t;
    EXPECT_EQ(t.enabled, 0);
    EXPECT_EQ(t.scaleName, "Default");
    ASSERT_EQ(t.steps.size(), 12u);
    EXPECT_EQ(t.steps.front(), 100.0f);
    EXPECT_EQ(t.steps.back(), 1200.0f);
    EXPECT_TRUE(t.keyboardMapping.isDefault());
    EXPECT_TRUE(t.tablesAreValid());
    EXPECT_EQ(t.referenceDegree(), 9);

    t.enabled = 1;
    EXPECT_EQ(t.referenceDegree(), 9);
    // Seven keys per period of a 5-degree scale, reference two periods up.
    KeyboardMapping& m = t.keyboardMapping;
    m.middleNote = 60;
    m.referenceNote = 75;
    m.keyMap = {0, 1, -1, 2, 3, -1, 4};
    m.formalOctaveDegree = 5;
    EXPECT_EQ(t.referenceDegree(), 2 * 5 + 1);
    m.referenceNote = 58;  // below the middle note: index 5 of the period before
    EXPECT_EQ(t.referenceDegree(), -1);
    m.referenceNote = 56;  // index 3 one period down
    EXPECT_EQ(t.referenceDegree(), 2 - 5);
    m.keyMap.clear();
    EXPECT_EQ(t.referenceDegree(), -4);

    MicrotonalTuning bad;
    bad.steps.clear();
    EXPECT_FALSE(bad.tablesAreValid());
    bad.setDefault();
    bad.steps[4] = NAN;
    EXPECT_FALSE(bad.tablesAreValid());
    bad.setDefault();
    bad.keyboardMapping.formalOctaveDegree = 13;
    EXPECT_FALSE(bad.tablesAreValid());
    bad.setDefault();
    bad.keyboardMapping.referenceFrequency = 0.0f;
    EXPECT_FALSE(bad.tablesAreValid());
}

}  // namespace
}  // namespace qndl
