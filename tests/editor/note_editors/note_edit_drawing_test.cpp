// SPDX-License-Identifier: GPL-3.0-or-later
// The note windows' drawing routines: the background stretch (columns 80
// and w - 80, row h / 2, cuts, pictures too small), the fractional bar
// and note names.
#include "editor/note_editors/note_edit_drawing.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// A picture whose red channel is the column and green channel the row.
juce::Image coordinates(int w, int h) {
    juce::Image image(juce::Image::ARGB, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt(x, y, juce::Colour(static_cast<juce::uint8>(x), static_cast<juce::uint8>(y), 0));
    return image;
}
int column(const juce::Image& image, int x, int y = 0) { return image.getPixelAt(x, y).getRed(); }
int row(const juce::Image& image, int y) { return image.getPixelAt(0, y).getGreen(); }

TEST(StretchBackground, WiderRepeatsColumns80AndWMinus80HalfEach) {
    const juce::Image stretched = stretchBackground(coordinates(200, 4), 401, 4);
    ASSERT_EQ(stretched.getWidth(), 401);
    // 201 extra columns: 100 copies of column 80, 101 of column 120.
    EXPECT_EQ(column(stretched, 80), 80);
    EXPECT_EQ(column(stretched, 180), 80);
    EXPECT_EQ(column(stretched, 181), 81);
    EXPECT_EQ(column(stretched, 220), 120);
    EXPECT_EQ(column(stretched, 321), 120);
    EXPECT_EQ(column(stretched, 322), 121);
    EXPECT_EQ(column(stretched, 400), 199);
}

TEST(StretchBackground, NarrowerCutsTallerRepeatsTheMiddleRow) {
    const juce::Image cut = stretchBackground(coordinates(200, 10), 150, 6);
    EXPECT_EQ(column(cut, 149), 149);
    EXPECT_EQ(row(cut, 5), 5);
    const juce::Image tall = stretchBackground(coordinates(200, 10), 200, 15);
    EXPECT_EQ(row(tall, 5), 5);
    EXPECT_EQ(row(tall, 10), 5);
    EXPECT_EQ(row(tall, 11), 6);
    EXPECT_EQ(row(tall, 14), 9);
}

TEST(StretchBackground, PicturesTooSmallStayInside) {
    const juce::Image narrow = stretchBackground(coordinates(50, 1), 120, 3);
    ASSERT_EQ(narrow.getWidth(), 120);
    EXPECT_EQ(column(narrow, 119, 2), 49);
    EXPECT_EQ(row(narrow, 2), 0);
    EXPECT_FALSE(stretchBackground(juce::Image(), 100, 100).isValid());
}

TEST(DrawFractionalBar, WholeRowsThenOneRowAtTheFraction) {
    struct Case {
        float height;
        int fullFrom, fullTo, partialRow;
    };
    // From row 10: 2.5 down fills 10 and 11, half of 12; 2.5 up fills 8 and 9, half of 7.
    for (const Case& c : {Case{2.5f, 10, 11, 12}, Case{-2.5f, 8, 9, 7}}) {
        juce::Image image(juce::Image::ARGB, 4, 20, true);
        {
            juce::Graphics g(image);
            drawFractionalBar(g, juce::Colours::white, 1, 10, 2, c.height);
        }
        for (int y = c.fullFrom; y <= c.fullTo; ++y) EXPECT_EQ(image.getPixelAt(1, y).getAlpha(), 255) << y;
        EXPECT_NEAR(image.getPixelAt(1, c.partialRow).getAlpha(), 128, 1);
        EXPECT_EQ(image.getPixelAt(1, c.partialRow + (c.height > 0 ? 1 : -1)).getAlpha(), 0);
        EXPECT_EQ(image.getPixelAt(3, c.fullFrom).getAlpha(), 0);
    }
}

TEST(NoteName, PitchClassAndOctaveFromTheRoundedNote) {
    EXPECT_EQ(noteName(60.0f), "C3");
    EXPECT_EQ(noteName(60.6f), "C#3");
    EXPECT_EQ(noteName(21.0f), "A-1");
    EXPECT_EQ(noteName(108.0f), "C7");
}

}  // namespace
}  // namespace qndl
