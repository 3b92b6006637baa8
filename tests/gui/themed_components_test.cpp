// SPDX-License-Identifier: GPL-3.0-or-later
// Themed section and themed button: which picture shows, stand-in tints,
// the highlight fade, toggles, and what a theme switch reloads.
#include "gui/animation_timer_manager.h"
#include "gui/xui_button.h"
#include "gui/xui_description.h"
#include "gui/xui_section.h"
#include "tests/gui/support/gui_test_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Paints themed sections and buttons off screen and checks the resulting pixels, tooltips, fonts
// and colours. The fixture stores this layout, small one-colour PNG files and two colour files as
// resources, then builds a description from them. Tests look elements up in that description, wrap
// them in components and call the paint functions directly on blank images. Theme a is current at
// the start; a switch to b must reach components that already exist, and pictures b lacks come
// from a. Misuse is checked with death tests that match the assertion text.
const char* kLayout = R"(
<sonavire-ui width="100" height="100">
  <defs>
    <themes><theme path="a"/><theme path="b" fallback="a"/></themes>
    <interface/>
  </defs>
  <section id="plain" width="10" height="10">
    <background img-src="red.png"/>
    <background mode="highlight" img-src="green.png"/>
    <overlay img-src="dot.png"/>
    <tooltip>plain tip</tooltip>
  </section>
  <section id="states" width="10" height="10">
    <state name="one"><background mode="standard" img-src="red.png"/></state>
    <state name="two"><background img-src="yellow.png"/><background mode="disabled" img-src="blue.png"/></state>
  </section>
  <section id="themed" width="10" height="10">
    <background img-src="themed.png"/>
    <background mode="highlight" img-src=""/>
  </section>
  <button id="smooth" width="10" height="10" smooth-highlight="1">
    <option img-src="red.png"/>
    <option mode="highlight" img-src="green.png"/>
  </button>
  <button id="bare" width="10" height="10"><option img-src="red.png"/></button>
  <button id="toggle" width="10" height="10">
    <state name="off"><option img-src="red.png"/></state>
    <state name="on"><option img-src="yellow.png"/></state>
  </button>
  <button id="three" width="10" height="10">
    <state name="1"><option img-src="red.png"/></state>
    <state name="2"><option img-src="red.png"/></state>
    <state name="3"><option img-src="red.png"/></state>
  </button>
  <button id="named_text" width="40" height="20">
    <option img-src="clear.png"/>
    <section name="button_text" x="0" y="0" width="40" height="20" font-size="18" colour="label"/>
  </button>
  <button id="literal_text" width="40" height="20">
    <section name="button_text" x="0" y="0" width="40" height="20" colour="#102030"/>
  </button>
</sonavire-ui>)";

// Gives 0xAARRGGBB, so an untouched pixel of a cleared image reads 0x00000000 and opaque red reads
// 0xffff0000.
juce::uint32 pixelAt(const juce::Image& image, int x, int y) { return image.getPixelAt(x, y).getARGB(); }

// Scans the whole image because where a glyph lands depends on the font. The strongest pixel tells
// the opacity of the drawing without its softened edges.
int maxAlpha(const juce::Image& image) {
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x)
            best = std::max(best, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
    }
    return best;
}

// The resources must be stored before the description is built, since its constructor reads the
// layout. Components are locals of the test bodies, so they are gone before TearDown drops the
// description, which must not be destroyed while a listener is still signed up.
class ThemedTest : public testing::Test {
protected:
    void SetUp() override {
        auto& r = world_.resources();
        r.add("ui/interface.build.xml", kLayout);
        const auto add = [&r](const char* name, juce::Colour colour) {
            r.add(name, test::pngBytes(test::solidImage(10, 10, colour)));
        };
        add("ui/a/red.png", juce::Colour(0xffff0000u));
        add("ui/a/green.png", juce::Colour(0xff00ff00u));
        add("ui/a/yellow.png", juce::Colour(0xffffff00u));
        add("ui/a/blue.png", juce::Colour(0xff0000ffu));
        // The one picture that both themes have: red in a, cyan in b. The painted colour therefore
        // tells which theme supplied it.
        add("ui/a/themed.png", juce::Colour(0xffff0000u));
        add("ui/b/themed.png", juce::Colour(0xff00ffffu));
        // Fully transparent, so alpha found in a painted button comes from its text or arrow and
        // not from the picture.
        add("ui/a/clear.png", juce::Colour(0x00000000u));
        // At 2 x 2 pixels the overlay covers just a corner of the section: (1, 1) turns black
        // while (5, 5) stays clear.
        r.add("ui/a/dot.png", test::pngBytes(test::solidImage(2, 2, juce::Colour(0xff000000u))));
        r.add("ui/a/colors.xml", "<c><color name='label' rgb='#111111'/>" + test::lookAndFeelColourEntries() + "</c>");
        // Theme b brings no look-and-feel colours of its own; names it lacks are looked up in the
        // first theme, a.
        r.add("ui/b/colors.xml", "<c><color name='label' rgb='#eeeeee'/></c>");
        description_ = std::make_unique<XUIDescription>();
        root_ = description_->getRootElement();
    }
    void TearDown() override { description_.reset(); }

    // The overlay belongs to the second pass, paintOverChildren. Each call starts from a cleared
    // image, so the result shows one pass alone and nothing of an earlier paint.
    juce::Image paintSection(XUISection& section, bool overChildren = false) {
        juce::Image image(juce::Image::ARGB, 10, 10, true);
        juce::Graphics g(image);
        overChildren ? section.paintOverChildren(g) : section.paint(g);
        return image;
    }
    // Hover and press are arguments, so the tests set them without mouse events. The call also
    // moves a smooth highlight on: one paint is one step of the fade.
    juce::Image paintButton(XUIButton& button, bool over, bool down) {
        juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g(image);
        button.paintButton(g, over, down);
        return image;
    }
    static juce::MouseEvent mouseEventFor(juce::Component& c) { return test::mouseEventOn(c, {}, {}); }

    // Declared first and so destroyed last: the description and the element handle go before the
    // world that holds their resources.
    test::GuiTestWorld world_;
    std::unique_ptr<XUIDescription> description_;
    XUIElement root_;
};

TEST_F(ThemedTest, SectionPictureChoice) {
    // The second argument asks for a search below the direct children, the third accepts a missing
    // element. With both false, the section must be a direct child and its absence ends the
    // process.
    XUISection plain(root_.findSection("plain", false, false));
    XUISection states(root_.findSection("states", false, false));
    EXPECT_EQ(plain.getBounds(), juce::Rectangle<int>(0, 0, 10, 10));
    EXPECT_EQ(plain.getName(), "plain");
    EXPECT_EQ(states.getStateCount(), 2);

    EXPECT_EQ(pixelAt(paintSection(plain), 5, 5), 0xffff0000u);  // a background without mode is standard
    // Hover is entered by a direct call and lasts until mouseExit below, also while the section is
    // disabled in between.
    plain.mouseEnter(mouseEventFor(plain));
    EXPECT_EQ(pixelAt(paintSection(plain), 5, 5), 0xff00ff00u);
    plain.setEnabled(false);  // no disabled picture: standard, also while hovered
    EXPECT_EQ(pixelAt(paintSection(plain), 5, 5), 0xffff0000u);
    plain.mouseExit(mouseEventFor(plain));
    EXPECT_EQ(pixelAt(paintSection(plain, true), 1, 1), 0xff000000u);  // the overlay
    EXPECT_EQ(pixelAt(paintSection(plain, true), 5, 5), 0x00000000u);

    // State one has an explicit standard background and state two one without a mode; both serve
    // as the standard picture. State two also has a disabled picture, so disabling shows blue
    // instead of staying on yellow.
    EXPECT_EQ(pixelAt(paintSection(states), 5, 5), 0xffff0000u);
    states.setState(1);
    EXPECT_EQ(pixelAt(paintSection(states), 5, 5), 0xffffff00u);
    states.setEnabled(false);
    EXPECT_EQ(pixelAt(paintSection(states), 5, 5), 0xff0000ffu);
}

TEST_F(ThemedTest, SectionTooltipAndThemeSwitch) {
    XUISection plain(root_.findSection("plain", false, false));
    XUISection themed(root_.findSection("themed", false, false));
    EXPECT_EQ(plain.getTooltip(), "");  // none until the first theme change
    plain.themeChanged();
    EXPECT_EQ(plain.getTooltip(), "plain tip");
    EXPECT_EQ(pixelAt(paintSection(themed), 5, 5), 0xffff0000u);
    // The switch itself has to reload the picture: unlike for the tooltip above, the test does not
    // call themeChanged here.
    description_->setTheme("b");
    EXPECT_EQ(pixelAt(paintSection(themed), 5, 5), 0xff00ffffu);
    EXPECT_FALSE(
        themed.getStateRecord(0).layers[XUISection::kHighlight].hasPicture());  // empty name: empty in every theme
    EXPECT_EQ(pixelAt(paintSection(plain), 5, 5), 0xffff0000u);                 // b takes it from its fallback
    // A picture found through the fallback theme is not reported as missing.
    EXPECT_TRUE(world_.boxes().texts.empty());
}

TEST_F(ThemedTest, ButtonStandInTints) {
    XUIButton bare(root_.findButton("bare", false));
    struct Case {
        bool enabled, over, down;
        juce::uint32 argb;
    };
    const Case cases[] = {
        {true, false, false, 0xffff0000u},
        {true, true, false, 0xffff2626u},    // 15 % white for the missing highlight
        {true, false, true, 0xffb30000u},    // 30 % black for the missing select picture
        {false, false, false, 0xffff8080u},  // 50 % white for the missing disabled picture
    };
    for (const Case& c : cases) {
        // One button serves the whole table, so the enabled state is set for each case, not just
        // for the disabled one.
        bare.setEnabled(c.enabled);
        const juce::uint32 argb = pixelAt(paintButton(bare, c.over, c.down), 5, 5);
        // Compares blue, green, red and alpha one at a time. Blending rounds, so 2 steps of
        // difference are allowed per channel.
        for (int shift : {0, 8, 16, 24}) {
            EXPECT_NEAR(static_cast<int>((argb >> shift) & 0xff), static_cast<int>((c.argb >> shift) & 0xff), 2)
                << c.enabled << c.over << c.down;
        }
    }
}

TEST_F(ThemedTest, ButtonTextIsVeiledWhenDisabled) {
    XUIButton button(root_.findButton("named_text", false));
    button.setButtonText(juce::String::fromUTF8("\xe2\x96\x88"));  // a full block: some pixels fully covered
    button.textFont = juce::Font(18.0f);
    // 250 instead of 255 leaves room for the smoothing of glyph edges.
    EXPECT_GE(maxAlpha(paintButton(button, false, false)), 250);
    button.setEnabled(false);
    // Disabled text keeps about 70 % of its opacity: 0.7 x 255 = 178.5.
    EXPECT_NEAR(maxAlpha(paintButton(button, false, false)), 178, 3);
}

TEST_F(ThemedTest, SmoothHighlightFadesOverTenTicks) {
    XUIButton button(root_.findButton("smooth", false));
    paintButton(button, true, false);  // the first paint never fades
    EXPECT_EQ(button.getHighlightLevel(), 1.0f);
    EXPECT_FALSE(button.isFading());
    paintButton(button, false, false);  // leaving fades out from there
    EXPECT_TRUE(button.isFading());

    // The level belongs to the component, not to the layout element, so a second button on the
    // same element starts afresh. Its first paint, without hover, sets the level from which the
    // fade-in begins.
    XUIButton fresh(root_.findButton("smooth", false));
    paintButton(fresh, false, false);
    std::vector<float> levels;
    // The test for tick 0 lets the loop start, because fading begins with the first hovered paint
    // inside it. The bound of 12 stops a fade that does not end, and lies above 10 so that one
    // that is too long shows in the count.
    for (int tick = 0; tick < 12 && (tick == 0 || fresh.isFading()); ++tick) {
        AnimationTimerManager::runOneTick();
        paintButton(fresh, true, false);
        levels.push_back(fresh.getHighlightLevel());
    }
    // The tenth paint reaches 1.0 and ends the fade, which ends the loop. The size is asserted
    // because back() below needs a vector that is not empty.
    ASSERT_EQ(levels.size(), 10u);
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(levels[i], 0.1f * static_cast<float>(i + 1), 1e-5f);
    EXPECT_EQ(levels.back(), 1.0f);
    EXPECT_FALSE(fresh.isFading());

    // Leaving during a fade-in turns it round from the level reached.
    for (int i = 0; i < 7; ++i) paintButton(fresh, false, false);
    // No timer tick ran during these seven paints, so the paints alone move the level: 1.0 - 7 x
    // 0.1 = 0.3. The next hovered paint goes up from there to 0.4 instead of starting again at
    // 0.1.
    EXPECT_NEAR(fresh.getHighlightLevel(), 0.3f, 1e-5f);
    paintButton(fresh, true, false);
    EXPECT_NEAR(fresh.getHighlightLevel(), 0.4f, 1e-5f);
    // Pressing ends the fade at once.
    paintButton(fresh, true, true);
    EXPECT_EQ(fresh.getHighlightLevel(), 1.0f);
    EXPECT_FALSE(fresh.isFading());
    // The fade shows the highlight over the standard picture.
    paintButton(fresh, true, false);
    paintButton(fresh, false, false);
    // The hovered paint kept the level at 1.0. The two paints without hover, this being the
    // second, take it to 0.9 and 0.8, so green over red gives green 204 and red 51.
    const juce::Colour mixed = paintButton(fresh, false, false).getPixelAt(5, 5);
    EXPECT_NEAR(mixed.getGreen(), 0.8 * 255, 3);
    EXPECT_NEAR(mixed.getRed(), 0.2 * 255, 3);
}

TEST_F(ThemedTest, OptionsAndToggles) {
    XUIButton toggle(root_.findButton("toggle", false));
    XUIButton three(root_.findButton("three", false));
    EXPECT_EQ(toggle.getOptionCount(), 2);
    EXPECT_EQ(three.getOptionCount(), 3);
    // With two options, the toggle state and the option are one value: on is option 1, off is
    // option 0. Setting either one must move the other.
    toggle.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(toggle.getOption(), 1);
    EXPECT_EQ(pixelAt(paintButton(toggle, false, false), 5, 5), 0xffffff00u);
    toggle.setOption(0);
    EXPECT_FALSE(toggle.getToggleState());
    three.setOption(2);
    EXPECT_EQ(three.getOption(), 2);
    three.setOption(5);  // out of range: ignored
    EXPECT_EQ(three.getOption(), 2);
    // A button with two options is stricter than the one with three: an index past the end stops
    // the process instead of being ignored. EXPECT_DEATH runs the call in a child process, so this
    // button is not affected.
    EXPECT_DEATH(toggle.setOption(2), "plugin/xui:1065: failed assertion `0'");
}

TEST_F(ThemedTest, ThemeSwitchReloadsNamedTextColours) {
    XUIButton named(root_.findButton("named_text", false));
    XUIButton literal(root_.findButton("literal_text", false));
    // The name is looked up in the colour file of theme a, while the six-digit literal is opaque
    // and does not depend on a theme.
    EXPECT_EQ(named.textColour.getARGB(), 0xff111111u);
    EXPECT_EQ(literal.textColour.getARGB(), 0xff102030u);
    // Area and font size come from the nested section named button_text, not from attributes of
    // the button.
    EXPECT_EQ(named.textArea, juce::Rectangle<int>(0, 0, 40, 20));
    EXPECT_EQ(named.textFont.getHeight(), 18.0f);
    description_->setTheme("b");
    EXPECT_EQ(named.textColour.getARGB(), 0xffeeeeeeu);
    EXPECT_EQ(literal.textColour.getARGB(), 0xff102030u);
}

TEST_F(ThemedTest, ArrowPointsTheAskedWay) {
    XUIButton button(root_.findButton("named_text", false));
    struct Case {
        // Two columns on pixel row 10, the middle of the 20 pixel high button: the arrow must
        // cover the first and leave the second clear.
        int direction, insideX, outsideX;
    };
    const Case cases[] = {{1, 9, 11}, {2, 8, 5}, {3, 8, 14}};
    for (const Case& c : cases) {
        // Setting the field is enough: the next paint draws the new direction.
        button.arrowDirection = c.direction;
        const juce::Image image = paintButton(button, false, false);
        EXPECT_GT(image.getPixelAt(c.insideX, 10).getAlpha(), 0) << c.direction;
        EXPECT_EQ(image.getPixelAt(c.outsideX, 10).getAlpha(), 0) << c.direction;
    }
}

TEST_F(ThemedTest, WrongKindsEndTheProcess) {
    // findChild returns an element of either kind, so it is the constructor of the component that
    // notices the mismatch.
    EXPECT_DEATH(XUISection(root_.findChild("bare", false)), "plugin/xui:1140: failed assertion `0'");
    EXPECT_DEATH(XUIButton(root_.findChild("plain", false)), "plugin/xui:888: failed assertion `0'");
    // The section has two states, so 0 and 1 are the valid indices. It is built inside the
    // statement and so exists in the child process only.
    EXPECT_DEATH(
        {
            XUISection states(root_.findSection("states", false, false));
            states.setState(2);
        },
        "plugin/xui:1214: failed assertion `0'");
}

}  // namespace
}  // namespace qndl
