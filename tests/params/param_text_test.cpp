// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/table/param_interpolators.h"
#include "params/table/param_ref.h"
#include "params/table/param_table.h"
#include "params/table/param_text.h"
#include "params/records/temperaments.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using namespace qndl;

namespace {

// Checks the two directions between a parameter's value and its text, valueToText and textToValue.
// Case tables fix the number format, the special words and the input that is refused, and later
// tests feed the produced text back into the reader and compare the values. The fixture holds the
// parameter table throughout, since the texts depend on each parameter's descriptor. Several tests
// preset the output variable to a value that cannot be the answer, which exposes a reader that
// reports success without writing.
class ParamTextTest : public ::testing::Test {
protected:
    ParamTableHolder table;
};

const ParamRef kMicLevel{88, 4097, 95, 4098};

TEST_F(ParamTextTest, Numbers) {
    // The number of decimals comes from the descriptor: 1234.6 with none becomes 1235, and -12.2
    // becomes -12. A plus sign appears only on scales that also go below zero, and not for exactly
    // 0. The bytes \xc2\xb0 are the degree sign in UTF-8.
    struct Case {
        ParamRef ref;
        double value;
        bool withUnit;
        const char* text;
    } cases[] = {
        {ParamRef(70), 3.14159, false, "+3.1"},       // signed scale: sign shown
        {ParamRef(70), -3.14159, true, "-3.1 dB"},
        {ParamRef(70), 0.0, true, "0 dB"},            // exactly 0
        {ParamRef(71), 25.0, true, "25.0 m"},         // unsigned scale
        {ParamRef(8), 440.0, true, "440.0 Hz"},
        {ParamRef(98), 17.0, true, "17.0 cm"},
        {ParamRef(99), -90.0, true, "-90.0 \xc2\xb0"},
        {ParamRef(53), 340.4, true, "340 m/s"},        // 0 decimals: a whole number
        {ParamRef{88, 4096, 96, 4096}, 0.0125, true, "+0.0125 s"},
        {ParamRef{100, 4097, 92}, 1234.6, true, "1235 Hz"},
        {ParamRef{24, 4096, 105, 4096, 93}, -12.2, true, "-12 dB"},
        {ParamRef(13), 1.5, true, "1.50"},             // no unit text
        {kMicLevel, -59.99, false, "-59.99"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ref.valueToText(c.value, c.withUnit), c.text) << c.ref.getPathName(255);
    }
}

TEST_F(ParamTextTest, SpecialTexts) {
    // Tempo values are rounded to an index first: 2.4 becomes 2 and shows "16", 5.6 becomes 6 and
    // shows "8t", while 25 and -3 fall outside 0 to 24 and show "Off". Velocities show on a scale
    // of 127, so 0.5 gives 63.5 and the text "64". A strike point shows as a fraction: 0.125 is
    // "1/8.0".
    struct Case {
        ParamRef ref;
        double value;
        const char* text;
    } cases[] = {
        {kMicLevel, -60.0, "Off"}, {kMicLevel, -75.0, "Off"},
        {ParamRef(76), 0.0, "Off"}, {ParamRef(76), 2.4, "16"}, {ParamRef(76), 5.6, "8t"},
        {ParamRef(76), 24.0, "1/8t"}, {ParamRef(76), 25.0, "Off"}, {ParamRef(76), -3.0, "Off"},
        {ParamRef(87), 3.0, "Sound Recording"}, {ParamRef(87), 4.0, "Binaural"},
        {ParamRef(87), 1.0, "Stereo"}, {ParamRef(87), 2.0, "Mono"},
        {ParamRef(68), 1.0, "On"}, {ParamRef(68), 0.0, "Off"}, {ParamRef(89), 0.7, "On"},
        {ParamRef(80), 0.0, "Off"},
        {ParamRef(27), 0.125, "1/8.0"}, {ParamRef(27), 0.1, "1/10.0"},
        {ParamRef{101, 4097, 92}, 0.5, "64"}, {ParamRef{103, 4098, 93}, 1.0, "127"},
        {ParamRef(9), 0.0, temperamentName(0)}, {ParamRef(9), 6.0, temperamentName(6)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ref.valueToText(c.value, true), c.text)
            << c.ref.getPathName(255) << " " << c.value;
    }
    EXPECT_EQ(ParamRef(87).valueToText(7.0, false), "7");  // no name: the number
}

TEST_F(ParamTextTest, SpecialTextsReadBack) {
    for (int i = 0; i < kTremoloSyncTextCount; ++i) {
        // Starts at -1 so that index 0 cannot match by accident.
        double v = -1;
        ASSERT_TRUE(ParamRef(76).textToValue(tremoloSyncText(i), &v)) << i;
        EXPECT_EQ(v, i);
        EXPECT_EQ(ParamRef(76).valueToText(i, false), tremoloSyncText(i));
    }
    for (int t = 0; t < kTemperamentCount; ++t) {
        double v = -1;
        const std::string name = ParamRef(9).valueToText(t, false);
        ASSERT_TRUE(ParamRef(9).textToValue(name, &v)) << name;
        EXPECT_EQ(v, t);
    }
    // Output modes count from 1, unlike the tempo and temperament indices above.
    for (int m = 1; m <= 4; ++m) {
        double v = -1;
        ASSERT_TRUE(ParamRef(87).textToValue(outputModeName(m), &v));
        EXPECT_EQ(v, m);
    }
    double v = 0;
    // Surrounding spaces and letter case are ignored, and "off" reads back as the bottom of the
    // level scale.
    EXPECT_TRUE(kMicLevel.textToValue(" off ", &v));
    EXPECT_EQ(v, -60.0);
    EXPECT_TRUE(ParamRef(72).textToValue("ON", &v));
    EXPECT_EQ(v, 1.0);
    EXPECT_TRUE(ParamRef(72).textToValue("Off", &v));
    EXPECT_EQ(v, 0.0);
    // Words only for their own parameters.
    EXPECT_FALSE(ParamRef(6).textToValue("off", &v));
    EXPECT_FALSE(ParamRef(6).textToValue("Binaural", &v));
    // "16t" is a tempo word, so Output Mode has to refuse it.
    EXPECT_FALSE(ParamRef(87).textToValue("16t", &v));
}

TEST_F(ParamTextTest, ReadingNumbers) {
    // Fractions are accepted beyond the strike point: "-3/2" reads as -1.5 for Volume. Velocity
    // texts are divided by 127, so "63.5" gives 0.5.
    struct Case {
        ParamRef ref;
        const char* text;
        double value;
    } cases[] = {
        {ParamRef(70), "  -12.5 ", -12.5},
        {ParamRef(70), "+3", 3.0},
        {ParamRef(70), "3 dB", 3.0},
        {ParamRef(70), "1e1", 10.0},
        {ParamRef(27), "1/8", 0.125},
        {ParamRef(27), "1/8.0", 0.125},
        {ParamRef(6), "-3/2", -1.5},
        {ParamRef{101, 4097, 92}, "127", 1.0},
        {ParamRef{101, 4097, 93}, "63.5", 0.5},
        {ParamRef(76), "3", 3.0},  // "3" is no tempo name
    };
    for (const Case& c : cases) {
        double v = -999;
        ASSERT_TRUE(c.ref.textToValue(c.text, &v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    // Read for a parameter in decibels, so "3 Hz" carries the wrong unit. In the last two entries
    // both numbers are finite but the quotient overflows to infinity, which has to be refused like
    // "inf" itself.
    const char* refused[] = {"", "  ", "abc", "3 Hz", "3dBx", "1/0", "1/", "/2", "nan", "inf", "--3", "+-3",
                             "3,5", "1/2/3", "1e300/1e-300", "-1e308/0.01"};
    for (const char* text : refused) {
        double v = -999;
        EXPECT_FALSE(ParamRef(70).textToValue(text, &v)) << text;
        // A refused text must leave the caller's variable as it was.
        EXPECT_EQ(v, -999) << text;
    }
}

// Output Mode names only the four whole modes; values outside int show as
// numbers, never through an undefined conversion.
TEST_F(ParamTextTest, OutputModeTextsOfValuesOutsideTheModes) {
    const ParamRef mode(87);
    struct Case {
        double value;
        bool named;
    } cases[] = {{1.0, true}, {4.0, true}, {0.0, false}, {5.0, false}, {2.5, false}, {2555551111.0, false},
                 {-2555551111.0, false}, {1e300, false}, {HUGE_VAL, false}, {-HUGE_VAL, false}};
    for (const Case& c : cases) {
        const std::string text = mode.valueToText(c.value, false);
        if (c.named) {
            EXPECT_EQ(text, outputModeName(static_cast<int>(c.value)));
            continue;
        }
        for (int m = 1; m <= 4; ++m) EXPECT_NE(text, outputModeName(m)) << c.value;
        // Finite values outside the modes show some number; an infinity gives an empty text.
        EXPECT_EQ(text.empty(), !std::isfinite(c.value)) << c.value;
    }
    double v = 0;
    // 2555551111 is above 2147483647, the largest 32-bit int, and is still read without being
    // clamped to a mode.
    ASSERT_TRUE(mode.textToValue("2555551111", &v));
    EXPECT_EQ(mode.valueToText(v, false), mode.valueToText(2555551111.0, false));
}

TEST_F(ParamTextTest, TextsIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        GTEST_SKIP() << "no locale with a decimal comma";
    }
    double v = 0;
    // EXPECT and not ASSERT: a failure must not leave the test before the locale, which is shared
    // by the whole process, is restored.
    EXPECT_EQ(ParamRef(70).valueToText(2.5, false), "+2.5");
    EXPECT_TRUE(ParamRef(70).textToValue("2.5", &v));
    EXPECT_EQ(v, 2.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Every scalar parameter's text reads back to its value within its
// decimals, across its scale.
TEST_F(ParamTextTest, EveryScalarRoundTrips) {
    for (uint16_t id = 1; id <= ParamTable::kLastTopLevelId; ++id) {
        const ParamRef ref(id);
        const ParamDescriptor* d = ref.getDescriptor();
        // Skips ids without a descriptor and those that hold a vector, which have no single value
        // to print.
        if (!d || ref.getKind() == kParamKindFloatVector) continue;
        for (double unit : {0.0, 0.1, 0.5, 0.83, 1.0}) {
            double value = d->first->unitToValueChecked(unit, true);
            // Kinds other than float take whole values: Tremolo Sync at 0.83 of 0 to 24 is 19.92
            // and becomes 20.
            if (ref.getKind() != kParamKindFloat) value = std::round(value);
            for (bool withUnit : {false, true}) {
                const std::string text = ref.valueToText(value, withUnit);
                double back = 0;
                ASSERT_TRUE(ref.textToValue(text, &back)) << ref.getPathName(255) << ": " << text;
                // Half a unit of the last decimal shown, so 0.05 for one decimal, plus a little
                // for rounding. Strike Point (27) prints its reciprocal with one decimal, so its
                // error grows with the value and the tolerance is relative.
                const double tolerance = id == 27 ? 0.05 * value : 0.5 * std::pow(10.0, -d->decimals) + 1e-9;
                // For id 80 "Off" has to be readable, as asserted above, but its value is not
                // compared.
                if (text == "Off" && id == 80) continue;
                EXPECT_NEAR(back, value, tolerance) << ref.getPathName(255) << ": " << text;
            }
        }
    }
}

}  // namespace
