// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum chart's pieces without a window: the draw modes' partial
// sets, the instrument's levels, the partial counts and the texts.
#include "editor/note_editors/spectrum_bars.h"
#include "editor/note_editors/spectrum_draw_modes.h"
#include "editor/note_editors/spectrum_selector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

// Checks the spectrum chart's free and static functions with plain numbers, without an editor or a
// component. They cover which partials a draw mode edits together, how bar widths fill a given
// space, how amplitudes and offsets become levels in decibels, how many partials are shown, and
// the texts for a partial and a note. Most tests run a table of inputs and name the failing case
// in the message.
TEST(SpectrumDrawModes, PartialsEditedTogetherFromPartialThree) {
    struct Case {
        int mode;
        std::vector<int> partials;
    };
    // Partials count from 1 and the limit of 25 is included, as mode 7 shows. Modes 1 to 3 edit
    // the pressed partial alone. Mode 4 takes the multiples of 3 up to 24, and mode 12 doubles: 3,
    // 6, 12, 24, with 48 past the end.
    for (const Case& c : std::vector<Case>{{1, {3}},
                                           {2, {3}},
                                           {3, {3}},
                                           {4, {3, 6, 9, 12, 15, 18, 21, 24}},
                                           {5, {3, 7, 11, 15, 19, 23}},
                                           {6, {3, 8, 13, 18, 23}},
                                           {7, {3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25}},
                                           {10, {3, 8, 13, 18, 23}},
                                           {11, {3, 9, 12, 15, 18, 24}},
                                           {12, {3, 6, 12, 24}}})
        EXPECT_EQ(drawModePartials(c.mode, 3, 25), c.partials) << c.mode;
    // A first partial beyond the count gives an empty set, not the partial itself.
    EXPECT_TRUE(drawModePartials(4, 26, 25).empty());
    EXPECT_STREQ(drawModeCaption(1), "simple draw");
    EXPECT_STREQ(drawModeCaption(12), "Octave");
    // A mode outside the list gives an empty text, not a null pointer, so a caller can show it
    // directly.
    EXPECT_STREQ(drawModeCaption(13), "");
}

TEST(SpectrumBarWidths, EightOfEachWidthThenOnePixelAndTheSparePixelsByGroups) {
    // 8 x (11 + 10 + ... + 3) = 504, then 20 bars of 1, and the one that passes.
    std::vector<int> expected;
    for (int w = 11; w >= 3; --w) expected.insert(expected.end(), 8, w);
    expected.insert(expected.end(), 21, 1);
    EXPECT_EQ(profileBarWidths(524, 524), expected);
    // 296 pixels in 31 bars, the 32nd passes 300; 34 spare pixels widen the
    // four groups before it once each (8 + 8 + 8 + 7 = 31), the next round
    // would pass 330.
    std::vector<int> spread = profileBarWidths(300, 330);
    ASSERT_EQ(spread.size(), 32u);
    // Bars 0, 23 and 30 had 11, 9 and 8 and are one pixel wider now. Bar 31, the one that passes
    // the limit, keeps its 8.
    EXPECT_EQ(spread[0], 12);
    EXPECT_EQ(spread[23], 10);
    EXPECT_EQ(spread[30], 9);
    EXPECT_EQ(spread[31], 8);
    // The first bar is placed even where it does not fit, so a space of 7 still gets one of 11.
    EXPECT_EQ(profileBarWidths(7, 7), std::vector<int>{11});
}

TEST(SpectrumFactoryLevels, DecibelsFlooredShiftedAndNormalised) {
    // 20 * log10(0.1) is -20. Zero has no logarithm and 1e-11 would be -220, so both end at the
    // floor of -192. The offset of 6 belongs to an eighth partial that is not there and must not
    // raise the maximum.
    const std::vector<float> levels = factoryLevels({1.0f, 0.1f, 0.0f, 1e-11f}, {0, 0, 0, 0, 0, 0, 0, 6});
    EXPECT_FLOAT_EQ(levels[0], 0.0f);
    EXPECT_NEAR(levels[1], -20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(levels[2], -192.0f);
    EXPECT_FLOAT_EQ(levels[3], -192.0f);
    // Offsets are added before normalising: -20 + 6 = -14 becomes the maximum, so the levels are 0
    // and -20 + 14 = -6.
    const std::vector<float> shifted = factoryLevels({0.1f, 0.1f}, {6.0f, 0.0f});
    EXPECT_NEAR(shifted[0], 0.0f, 1e-4f);
    EXPECT_NEAR(shifted[1], -6.0f, 1e-4f);
    // Every partial under -100 dB: normalised against -100.
    const std::vector<float> quiet = factoryLevels({1e-6f, 1e-7f}, {});
    EXPECT_NEAR(quiet[0], -20.0f, 1e-3f);
    EXPECT_NEAR(quiet[1], -40.0f, 1e-3f);
}

TEST(SpectrumPartialCount, BelowSixteenKilohertzWithinTheListed) {
    struct Case {
        float frequency;
        size_t listed;
        int count;
    };
    // 16000 / 2000 = 8, and 16000 / 1000 = 16 includes the partial right at the limit. At 20 Hz
    // the quotient of 800 is cut to 300, or to the 40 listed. A frequency of zero also gives 300
    // instead of dividing by it.
    for (const Case& c : {Case{2000, 400, 8}, Case{20, 400, 300}, Case{20, 40, 40}, Case{1000, 400, 16},
                          Case{0.0f, 400, 300}, Case{440, 0, 0}})
        EXPECT_EQ(partialCountOf(c.frequency, c.listed), c.count) << c.frequency;
}

TEST(SpectrumTexts, OrdinalsFrequenciesAndHeaders) {
    struct Case {
        int n;
        const char* text;
    };
    // Numbers ending in 11, 12 or 13 take "th" even above a hundred, while 21 and 101 go by the
    // last digit.
    for (const Case& c : {Case{1, "1st"}, Case{2, "2nd"}, Case{3, "3rd"}, Case{11, "11th"}, Case{12, "12th"},
                          Case{13, "13th"}, Case{21, "21st"}, Case{22, "22nd"}, Case{23, "23rd"}, Case{111, "111th"},
                          Case{112, "112th"}, Case{113, "113th"}, Case{101, "101st"}})
        EXPECT_TRUE(FTProfileBars::partialText(c.n, 100.0f, 0.0f).startsWith(c.text)) << c.n;
    EXPECT_EQ(FTProfileBars::partialText(12, 523.25f / 12.0f, 0.0f), "12th  (523 Hz)");
    const float b = 0.0004f;
    // Dividing by sqrt(1 + b) keeps the first partial at exactly 100 Hz. The twelfth then lies at
    // about 1234 Hz, where an unstretched one would lie at 1200.
    const double stretched = 12 * 100.0 * std::sqrt(1 + b * 144.0) / std::sqrt(1 + b);
    EXPECT_EQ(FTProfileBars::partialText(12, 100.0f, b), juce::String::formatted("12th  (%.0f Hz)", stretched));
    SpectrumNote note;
    note.noteKey = 60.0f;
    EXPECT_EQ(FTProfileBars::headerText(&note), "Note: C3 (60)");
    note.noteKey = 60.5f;
    EXPECT_EQ(FTProfileBars::headerText(&note), "Note: C#3 (60.5)");  // the name of the nearest note
    EXPECT_EQ(FTProfileBars::headerText(nullptr), "No note selected");
}

}  // namespace
}  // namespace qndl
