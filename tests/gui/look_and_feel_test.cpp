// SPDX-License-Identifier: GPL-3.0-or-later
// Look and feel: theme colours, fonts, toggle geometry, bars, the shared
// instance, window buttons and the drawing routines.
#include "gui/drawing.h"
#include "gui/look_and_feel.h"
#include "gui/xui_description.h"
#include "tests/gui/support/gui_test_world.h"
#include "tests/support/image_compare.h"

#include <gtest/gtest.h>

#include <thread>

namespace qndl {
namespace {

// Checks the shared look and feel by asking for its colours and sizes and by drawing into
// off-screen images. The fixture registers a description with two themes; building an
// XUIDescription applies the first of them to the shared instance, so tests that depend on theme
// colours build one before they draw. Most images start fully transparent, so a pixel's alpha
// tells whether a routine reached it, and one sheet of drawings is compared with a golden. The
// death tests expect a failed assertion with its exact text.
const char* kColours = R"(<c>
  <color name="menu_bg" rgb="#101010"/><color name="menu_fg" rgb="#202020"/>
  <color name="menu_hl_bg" rgb="#303030"/><color name="menu_hl_fg" rgb="#404040"/>
  <color name="basic_widgets_tint" rgb="#505050"/><color name="clear_window_background" rgb="#606060"/>
</c>)";

// Stops at the first pixel that is not fully transparent, so the image has to start out cleared.
bool anyPixelDrawn(const juce::Image& image) {
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            if (image.getPixelAt(x, y).getAlpha() != 0) return true;
        }
    }
    return false;
}

class LookAndFeelTest : public testing::Test {
protected:
    void SetUp() override {
        // Registered before a test body runs, since building an XUIDescription looks these up.
        world_.resources().add(
            "ui/interface.build.xml",
            "<sonavire-ui><defs><themes><theme path='t'/><theme path='u'/></themes></defs></sonavire-ui>");
        // Theme u gets no colour file, which makes it the case for falling back on t.
        world_.resources().add("ui/t/colors.xml", kColours);
    }
    // The instance exists while somebody retains it; for these tests world_ does.
    SnvLookAndFeel& lookAndFeel() { return *SnvLookAndFeel::getInstance(); }
    test::GuiTestWorld world_;
};

TEST_F(LookAndFeelTest, ThemeColoursAndMenuFont) {
    XUIDescription description;  // applies its first theme
    struct Case {
        int id;
        juce::uint32 argb;
    };
    // The six theme colours all differ, so a swapped one shows. One colour may serve several ids:
    // menu_fg colours both menu text and headers, and basic_widgets_tint the focused outline,
    // buttons, slider thumbs and combo box buttons. The scroll bar's colours and the clear outline
    // do not come from the theme.
    const Case cases[] = {
        {juce::PopupMenu::backgroundColourId, 0xff101010u},
        {juce::PopupMenu::textColourId, 0xff202020u},
        {juce::PopupMenu::headerTextColourId, 0xff202020u},
        {juce::PopupMenu::highlightedTextColourId, 0xff404040u},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xff303030u},
        {juce::ScrollBar::backgroundColourId, 0x00ffffffu},
        {juce::ScrollBar::trackColourId, 0xffffffffu},
        {juce::TextEditor::outlineColourId, 0x00ffffffu},
        {juce::TextEditor::focusedOutlineColourId, 0xff505050u},
        {juce::TextEditor::shadowColourId, 0x00000000u},
        {juce::TextButton::buttonColourId, 0xff505050u},
        {juce::Slider::thumbColourId, 0xff505050u},
        {juce::ComboBox::buttonColourId, 0xff505050u},
        {juce::AlertWindow::backgroundColourId, 0xff606060u},
        {juce::AlertWindow::textColourId, 0xff000000u},
        // Left as JUCE has them, and relied on by the drawings.
        {juce::TooltipWindow::backgroundColourId, 0xffeeeebbu},
        {juce::TooltipWindow::outlineColourId, 0x4c000000u},
        {juce::ComboBox::outlineColourId, 0xb2808080u},
    };
    for (const Case& c : cases) EXPECT_EQ(lookAndFeel().findColour(c.id).getARGB(), c.argb) << std::hex << c.id;
    EXPECT_EQ(lookAndFeel().getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_FALSE(lookAndFeel().getPopupMenuFont().isBold());
    EXPECT_EQ(lookAndFeel().getClearWindowBackground().getARGB(), 0xff606060u);

    // The theme applied last is not applied again.
    lookAndFeel().setColour(juce::PopupMenu::backgroundColourId, juce::Colours::orange);
    // Orange survives because this theme is the one already applied, so the call changes nothing.
    lookAndFeel().applyTheme(&description);
    EXPECT_EQ(lookAndFeel().findColour(juce::PopupMenu::backgroundColourId), juce::Colours::orange);
    // A real change of theme sets the colours again, which replaces the orange with menu_bg from
    // t.
    description.setTheme("u");  // colours it lacks come from the first theme
    EXPECT_EQ(lookAndFeel().findColour(juce::PopupMenu::backgroundColourId).getARGB(), 0xff101010u);
}

TEST_F(LookAndFeelTest, ToggleGeometry) {
    struct Case {
        int height, tick, textStart;
    };
    // The tick is the height less 4, at most 20, and the text starts 5 after it: 23 gives 19 and
    // 24, while 24 and 30 both give 20 and 25.
    const Case cases[] = {{30, 20, 25}, {16, 12, 17}, {24, 20, 25}, {23, 19, 24}};
    for (const Case& c : cases) {
        const auto layout = SnvLookAndFeel::toggleLayout(c.height);
        EXPECT_EQ(layout.tick, c.tick) << c.height;
        EXPECT_EQ(layout.textStart, c.textStart) << c.height;
    }
}

TEST_F(LookAndFeelTest, SmallTickShrinksTheCircleNotTheMark) {
    juce::ToggleButton plain, small;
    // The drawing reads this property from the component it is given, so an ordinary toggle button
    // can ask for the small circle.
    small.getProperties().set("small_tick", true);
    // Widest covered column of each drawing, in a 20-pixel box at x 0.
    const auto extent = [this](juce::Component& c, bool ticked) {
        juce::Image image(juce::Image::ARGB, 24, 24, true);
        juce::Graphics g(image);
        lookAndFeel().drawTickBox(g, c, 0, 2, 20, 20, ticked, true, false, false);
        // Starting values for an empty drawing: no column found leaves the first beyond the last.
        int first = 24, last = -1;
        for (int x = 0; x < 24; ++x) {
            for (int y = 0; y < 24; ++y) {
                // The threshold passes over faint edge pixels, which would widen the result by
                // smoothing alone.
                if (image.getPixelAt(x, y).getAlpha() > 96) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return std::make_pair(first, last);
    };
    EXPECT_EQ(extent(plain, false), std::make_pair(0, 13));  // a circle of 14 (0.7 x 20)
    EXPECT_EQ(extent(small, false), std::make_pair(1, 12));  // 11.2 (0.56 x 20), moved right by 1
    // The mark keeps its full size and moves with the circle.
    EXPECT_EQ(extent(small, true).second, extent(plain, true).second + 1);
}

TEST_F(LookAndFeelTest, ListRowSelectionSparesTheScrollBar) {
    struct Rows : juce::ListBoxModel {
        int rows;
        explicit Rows(int n) : rows(n) {}
        int getNumRows() override { return rows; }
        void paintListBoxItem(int, juce::Graphics&, int, int, bool) override {}
    };
    // Two rows fit into the 60 pixels, a hundred need a scroll bar.
    for (int rows : {2, 100}) {
        Rows model(rows);
        juce::ListBox list("list", &model);
        list.setBounds(0, 0, 120, 60);
        // Lets the list take in its row count and lay out the scroll bar before its visible width
        // is asked for.
        list.updateContent();
        juce::Image image(juce::Image::ARGB, 120, 60, true);
        juce::Graphics g(image);
        drawListRowSelection(g, list, 10, 0);
        int right = -1;
        // Row 15 of the image lies inside the highlight, which starts at 10. The scan keeps the
        // last covered column, and adding one turns that index into a width.
        for (int x = 0; x < 120; ++x) right = image.getPixelAt(x, 15).getAlpha() > 0 ? x : right;
        // Without a scroll bar the highlight runs across the full 120; with one it stops 2 pixels
        // short of the visible row width.
        const int expected = rows == 2 ? 120 : list.getVisibleRowWidth() - 2;
        EXPECT_EQ(right + 1, expected) << rows;
        // Together with the next check this fixes the height at exactly one row: the last line is
        // covered and the one below it is clear.
        EXPECT_GT(image.getPixelAt(5, 10 + list.getRowHeight() - 1).getAlpha(), 0) << rows;
        EXPECT_EQ(image.getPixelAt(5, 10 + list.getRowHeight()).getAlpha(), 0) << rows;
    }
}

// The shared drawings on one sheet, against a golden.
TEST_F(LookAndFeelTest, DrawingSheetMatchesItsGolden) {
    // Applies the first theme, whose colours the drawings below pick up.
    XUIDescription description;
    juce::Image sheet(juce::Image::ARGB, 320, 200, true);
    {
        // The context lives in an inner block, so it is finished with the image before the sheet
        // is compared.
        juce::Graphics g(sheet);
        // An opaque ground gives translucent parts a fixed colour to blend with.
        g.fillAll(juce::Colour(0xffd8d4c8u));
        lookAndFeel().drawPanelBackground(g, {4, 4, 150, 90});
        lookAndFeel().drawRoundedBox(g, {20, 24, 60, 20}, juce::Colour(0xff5078a4u), juce::Colours::black);
        lookAndFeel().drawTitledFrame(g, {170, 24, 140, 66}, juce::Font(13.0f), "Pedals");
        SnvLookAndFeel::drawButtonShape(g, 20, 110, 80, 24, juce::Colour(0xff5078a4u), false, false, true, false, false,
                                        true, false, false);
        // Starts at 100, where the first button ends (20 + 80), so the sheet also shows how two
        // joined buttons meet.
        SnvLookAndFeel::drawButtonShape(g, 100, 110, 80, 24, juce::Colour(0xff5078a4u), true, false, true, true, true,
                                        false, false, false);
        juce::ToggleButton toggle("Sustain");
        toggle.setBounds(0, 0, 120, 30);
        toggle.setToggleState(true, juce::dontSendNotification);
        // The toggle is drawn from its own origin, so the origin is moved to its place on the
        // sheet. Without the restore the next move would add to this one and shift everything
        // after it.
        g.saveState();
        g.setOrigin(190, 104);
        lookAndFeel().drawToggleButton(g, toggle, false, false);
        g.restoreState();
        juce::Slider bar(juce::Slider::LinearBar, juce::Slider::NoTextBox);
        bar.setBounds(0, 0, 280, 16);
        g.saveState();
        g.setOrigin(20, 150);
        lookAndFeel().drawLinearSlider(g, 0, 0, 280, 16, 180.0f, 0.0f, 280.0f, juce::Slider::LinearBar, bar);
        g.restoreState();
        g.saveState();
        g.setOrigin(20, 172);
        const juce::Rectangle<int> tip = SnvLookAndFeel::getTooltipSize("A tooltip");
        g.reduceClipRegion(tip);  // a tooltip fills its whole window
        lookAndFeel().drawTooltip(g, "A tooltip", tip.getWidth(), tip.getHeight());
        g.restoreState();
    }
    EXPECT_TRUE(test::matchesGolden(sheet, "look_and_feel_sheet"));
}

TEST_F(LookAndFeelTest, LinearBarAtZeroDrawsNothing) {
    juce::Slider slider(juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setBounds(0, 0, 100, 20);
    // The position is in pixels along the bar: 0 must leave the image untouched, and 40 must fill
    // something but not reach column 60.
    for (float position : {0.0f, 40.0f}) {
        juce::Image image(juce::Image::ARGB, 100, 20, true);
        juce::Graphics g(image);
        lookAndFeel().drawLinearSlider(g, 0, 0, 100, 20, position, 0.0f, 100.0f, juce::Slider::LinearBar, slider);
        EXPECT_EQ(anyPixelDrawn(image), position != 0.0f) << position;
        if (position != 0.0f) {
            EXPECT_EQ(image.getPixelAt(60, 10).getAlpha(), 0);
        }
    }
}

TEST_F(LookAndFeelTest, WindowButtonsUseTheDefaultThemePictures) {
    // The caller owns the buttons it gets back, hence the unique pointers.
    std::unique_ptr<juce::Button> close(lookAndFeel().createDocumentWindowButton(juce::DocumentWindow::closeButton));
    std::unique_ptr<juce::Button> maximise(
        lookAndFeel().createDocumentWindowButton(juce::DocumentWindow::maximiseButton));
    std::unique_ptr<juce::ImageButton> attach(lookAndFeel().createAttachButton());
    ASSERT_NE(dynamic_cast<juce::ImageButton*>(close.get()), nullptr);
    EXPECT_EQ(close->getWidth(), 12);  // sized to its picture
    // The maximise button is not made from a picture, unlike the close button.
    EXPECT_EQ(dynamic_cast<juce::ImageButton*>(maximise.get()), nullptr);
    ASSERT_NE(attach, nullptr);
}

TEST_F(LookAndFeelTest, TooltipBoxFitsItsLayout) {
    const juce::TextLayout layout = SnvLookAndFeel::createTooltipTextLayout("A tooltip of a few words");
    const juce::Rectangle<int> size = SnvLookAndFeel::getTooltipSize("A tooltip of a few words");
    // The layout's size is cut to whole pixels before the margin is added, so a width of 100.6
    // would give 114. The order matters: rounding the sum differently could put the box a pixel
    // off.
    EXPECT_EQ(size.getWidth(), static_cast<int>(layout.getWidth()) + 14);
    EXPECT_EQ(size.getHeight(), static_cast<int>(layout.getHeight()) + 10);
    // 80 x 11 = 880 characters, far too long for one line, so the layout has to wrap to stay
    // within 400.
    const juce::String longText = juce::String::repeatedString("many words ", 80);
    EXPECT_LE(SnvLookAndFeel::createTooltipTextLayout(longText).getWidth(), 400.0f);
}

TEST_F(LookAndFeelTest, RoundedBoxReachesTwoAndAHalfBeyond) {
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics g(image);
    lookAndFeel().drawRoundedBox(g, {10, 10, 20, 20}, juce::Colours::red, juce::Colours::black);
    // The box spans 10 to 30 and its outline 7.5 to 32.5. Pixels 8 and 31 lie wholly inside that,
    // 6 and 33 wholly outside; 7 and 32 are half covered and are left out.
    EXPECT_GT(image.getPixelAt(8, 20).getAlpha(), 200);
    EXPECT_EQ(image.getPixelAt(6, 20).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(31, 20).getAlpha(), 200);
    EXPECT_EQ(image.getPixelAt(33, 20).getAlpha(), 0);
}

// Goes right, down, left and back up, which is clockwise with y pointing down. The direction
// matters, since it decides which side a positive offset moves to; for this one it is inwards.
juce::Path clockwiseSquare(float x, float y, float side) {
    juce::Path square;
    square.startNewSubPath(x, y);
    square.lineTo(x + side, y);
    square.lineTo(x + side, y + side);
    square.lineTo(x, y + side);
    square.closeSubPath();
    return square;
}

TEST(DrawingRoutines, OffsetPath) {
    struct Case {
        float distance;
        juce::Rectangle<float> bounds;
    };
    // Both opposite sides move, so the size changes by twice the distance: 10 - 2 x 0.5 = 9, and
    // 10 + 2 x 0.5 = 11 for the negative one.
    const Case cases[] = {
        {0.5f, {0.5f, 0.5f, 9.0f, 9.0f}}, {-0.5f, {-0.5f, -0.5f, 11.0f, 11.0f}}, {0.0f, {0, 0, 10, 10}}};
    for (const Case& c : cases) {
        const juce::Rectangle<float> bounds = createOffsetPath(clockwiseSquare(0, 0, 10), c.distance).getBounds();
        EXPECT_NEAR(bounds.getX(), c.bounds.getX(), 1e-4f) << c.distance;
        EXPECT_NEAR(bounds.getY(), c.bounds.getY(), 1e-4f) << c.distance;
        EXPECT_NEAR(bounds.getWidth(), c.bounds.getWidth(), 1e-4f) << c.distance;
        EXPECT_NEAR(bounds.getHeight(), c.bounds.getHeight(), 1e-4f) << c.distance;
    }
    // Two closed sub-paths are offset each on its own; an open one gives nothing.
    juce::Path two = clockwiseSquare(0, 0, 10);
    two.addPath(clockwiseSquare(20, 0, 4));
    two.startNewSubPath(50, 50);
    two.lineTo(60, 50);
    int subPaths = 0;
    const juce::Path offset = createOffsetPath(two, 1.0f);
    // Counts the closing elements, one for each closed sub-path in the result.
    for (juce::Path::Iterator it(offset); it.next();) subPaths += it.elementType == juce::Path::Iterator::closePath;
    EXPECT_EQ(subPaths, 2);
    // The second square ends at 20 + 4 = 24 and moves in by 1. Had the open line been kept, the
    // right edge would lie near 60.
    EXPECT_NEAR(offset.getBounds().getRight(), 23.0f, 1e-4f);

    juce::Path curved;
    curved.startNewSubPath(0, 0);
    curved.quadraticTo(5, 5, 10, 0);
    curved.closeSubPath();
    // The routine takes straight segments and stops the program on a curve. The death test runs
    // the call in a child process, so this test itself carries on.
    EXPECT_DEATH(createOffsetPath(curved, 1.0f), "plugin/look_and_feel:703: failed assertion `0'");
}

TEST(DrawingRoutines, RoundedRectangleCorners) {
    juce::Path plain;
    addRoundedRectangle(plain, 0, 0, 10, 10, 0, 0, 0, 0);
    EXPECT_EQ(plain.getBounds(), juce::Rectangle<float>(0, 0, 10, 10));
    EXPECT_TRUE(plain.contains(0.1f, 0.1f));
    juce::Path oneCorner;
    // The first radius belongs to the top left corner. Measured from the arc's centre at (4, 4),
    // the point (0.3, 0.3) is about 5.2 away and so cut off, while (2, 2) is about 2.8 away and
    // inside.
    addRoundedRectangle(oneCorner, 0, 0, 10, 10, 4, 0, 0, 0);
    EXPECT_FALSE(oneCorner.contains(0.3f, 0.3f));
    for (auto [x, y] : {std::pair{9.9f, 0.1f}, {9.9f, 9.9f}, {0.1f, 9.9f}, {2.0f, 2.0f}}) {
        EXPECT_TRUE(oneCorner.contains(x, y)) << x << "," << y;
    }
    // Rounding a corner must not change the outer bounds.
    EXPECT_EQ(oneCorner.getBounds(), juce::Rectangle<float>(0, 0, 10, 10));
}

TEST(SharedLookAndFeel, OneInstanceForTwoRetainsAndJuceAfterTheLast) {
    // This world must not hold the look and feel itself; its own retain would keep the instance
    // alive past the last release below.
    test::GuiTestWorld world({/*lookAndFeel=*/false, /*animationTimer=*/false});
    SnvLookAndFeel::retainInstance();
    SnvLookAndFeel* first = SnvLookAndFeel::getInstance();
    SnvLookAndFeel::retainInstance();
    EXPECT_EQ(SnvLookAndFeel::getInstance(), first);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), first);
    EXPECT_EQ(first->getPopupMenuFont().getTypefaceName(), juce::Font().getTypefaceName());  // no theme yet
    SnvLookAndFeel::releaseInstance();
    // One retain is still open, so JUCE's default has to stay on the shared instance.
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), first);
    SnvLookAndFeel::releaseInstance();
    EXPECT_FALSE(SnvLookAndFeel::hasInstance());
    // JUCE must have been moved to another default, or it would go on using a deleted object.
    EXPECT_EQ(dynamic_cast<SnvLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    // Asking without a retain fails an assertion instead of returning null, so code that is unsure
    // has to ask hasInstance() first.
    EXPECT_DEATH(SnvLookAndFeel::getInstance(), "plugin/look_and_feel:33: failed assertion `0'");
}

TEST_F(LookAndFeelTest, ThemesApplyOnTheMessageThreadOnly) {
    XUIDescription description;
    description.setTheme("u");
    // The thread is started inside the death test's statement, so it runs and fails in the child
    // process, and the join keeps that process waiting for it. Theme u is already applied here, so
    // the thread check has to come before the shortcut for an unchanged theme.
    EXPECT_DEATH(
        {
            std::thread other([&] { lookAndFeel().applyTheme(&description); });
            other.join();
        },
        "plugin/look_and_feel:52: failed assertion `0'");
}

}  // namespace
}  // namespace qndl
