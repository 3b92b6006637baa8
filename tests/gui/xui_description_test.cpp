// SPDX-License-Identifier: GPL-3.0-or-later
// Layout description: themes, colours, theme changes and its fatal texts.
#include "gui/look_and_feel.h"
#include "gui/theme_listener.h"
#include "gui/xui_description.h"
#include "tests/gui/support/gui_test_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Checks how a layout description chooses its themes, resolves colours and announces a change of
// theme. The fixture stores a layout with three themes and a colour file for each; a test then
// builds its own description, whose constructor reads them. setTheme updates the look and feel
// first and calls the listeners afterwards. Listeners must be gone before the description is
// destroyed. Broken layouts and misuse end the process with a text that the death tests match.
std::string layoutWithThemes(const std::string& themes) {
    return "<sonavire-ui width='100' height='50'><defs><themes>" + themes +
           "</themes><interface/></defs></sonavire-ui>";
}

std::string colourFile(const std::string& entries) { return "<colors>" + entries + "</colors>"; }

// Holds no description, so a test can replace the layout stored in SetUp before it builds one.
class DescriptionTest : public testing::Test {
protected:
    void SetUp() override {
        world_.resources().add("ui/interface.build.xml", layoutWithThemes("<theme path='first'/><theme path='second'/>"
                                                                          "<theme path='third' fallback='second'/>"));
        // This theme also stands behind the others, so the look-and-feel colours are stored here
        // alone. It has no colour called frame, which makes that name a complete miss in this
        // theme.
        world_.resources().add("ui/first/colors.xml", colourFile("<color name='only_first' rgb='#010203'/>" +
                                                                 test::lookAndFeelColourEntries()));
        world_.resources().add("ui/second/colors.xml",
                               colourFile("<color name='frame' rgb='#00ff00'/><color name='frame' rgb='#0000fe'/>"
                                          "<color name='only_second' rgb='#222222'/>"));
        world_.resources().add("ui/third/colors.xml", colourFile("<COLOR NAME='frame' RGB='#80112233'/>"));
    }
    test::GuiTestWorld world_;
};

TEST_F(DescriptionTest, ColourLookUps) {
    XUIDescription description;
    struct Case {
        const char* theme;
        const char* text;
        juce::uint32 argb;
    };
    // A digit of a three-digit literal fills the upper half of its channel: f becomes f0, not ff.
    // Six digits are opaque, and of eight the first two are the alpha. A name is searched in the
    // current theme, then in the first one, and otherwise gives opaque blue. only_second is
    // therefore not found in the third theme, although that theme declares the second as its
    // fallback.
    const Case cases[] = {
        {"first", "#fff", 0xfff0f0f0u},  // a literal
        {"first", "#123456", 0xff123456u},     {"first", "#80112233", 0x80112233u},
        {"first", "frame", 0xff0000ffu},        // nowhere in the first theme: blue
        {"second", "frame", 0xff0000feu},       // a later duplicate wins
        {"second", "only_first", 0xff010203u},  // the first theme stands behind every theme
        {"third", "frame", 0x80112233u},        // names ignore case in the file
        {"third", "only_second", 0xff0000ffu},  // the declared fallback is for pictures only
    };
    for (const Case& c : cases) {
        // One description runs through the table, so each lookup has to follow the theme that is
        // current at that moment.
        description.setTheme(c.theme);
        EXPECT_EQ(description.findColour(c.text).getARGB(), c.argb) << c.theme << " " << c.text;
    }
}

TEST_F(DescriptionTest, OnlyTheFirstThreeMissesOfTheProcessWarn) {
    XUIDescription description;
    // The counter outlives the description, so misses of earlier tests use up warnings too: with
    // one before, two boxes are expected here, and with three or more none.
    const int before = XUIDescription::missingColourCount();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(description.findColour("nowhere").getARGB(), 0xff0000ffu);
    const size_t expected = static_cast<size_t>(std::max(0, 3 - before));
    ASSERT_EQ(world_.boxes().texts.size(), expected);
    for (const std::string& text : world_.boxes().texts) EXPECT_EQ(text, "missing colour nowhere");
    EXPECT_EQ(XUIDescription::missingColourCount(), before + 5);
}

// Records the order in which listeners hear of a change, and what the look
// and feel had applied by then.
struct OrderListener : ThemeListener {
    // The base constructor signs the object up with the description and its destruction signs it
    // off, as the listener counts below show. The log is held by reference and must outlive the
    // listener.
    OrderListener(XUIDescription* d, std::vector<const OrderListener*>& log) : ThemeListener(d), log_(log) {}
    void themeChanged() override {
        log_.push_back(this);
        // Read during the call, because afterwards it could no longer be told whether the look and
        // feel had changed before or after the listeners were called.
        appliedWhenCalled = SnvLookAndFeel::getInstance()->getAppliedThemeName();
    }
    std::vector<const OrderListener*>& log_;
    juce::String appliedWhenCalled;
};

TEST_F(DescriptionTest, ThemeChangesReachLookAndFeelThenListenersByAddress) {
    XUIDescription description;
    // The constructor has applied the first theme already, without a call of setTheme.
    EXPECT_EQ(SnvLookAndFeel::getInstance()->getAppliedThemeName(), "first");
    std::vector<const OrderListener*> log;
    std::vector<std::unique_ptr<OrderListener>> listeners;
    // As separate heap objects the listeners keep their addresses while the vector grows, and the
    // address decides the order of the calls.
    for (int i = 0; i < 4; ++i) listeners.push_back(std::make_unique<OrderListener>(&description, log));
    EXPECT_EQ(description.listenerCount(), 4u);

    description.setTheme("first");  // already current: nobody is told
    EXPECT_TRUE(log.empty());

    description.setTheme("second");
    ASSERT_EQ(log.size(), 4u);
    // std::less gives a total order even for pointers to unrelated objects, which the built-in
    // comparison does not promise.
    EXPECT_TRUE(std::is_sorted(log.begin(), log.end(), std::less<const OrderListener*>()));
    for (const auto& listener : listeners) EXPECT_EQ(listener->appliedWhenCalled, "second");
    listeners.clear();
    EXPECT_EQ(description.listenerCount(), 0u);
}

TEST_F(DescriptionTest, ThemeWithoutPathHasTheEmptyName) {
    world_.resources().add("ui/interface.build.xml", layoutWithThemes("<theme/>"));
    // For a theme without a path the colour file lies at the top of the resources, not below ui/.
    // The literal #123 becomes 10, 20 and 30 in hexadecimal.
    world_.resources().add("colors.xml", colourFile("<color name='frame' rgb='#123'/>"));
    XUIDescription description;
    EXPECT_EQ(description.getCurrentThemeName(), "");
    EXPECT_EQ(description.findColour("frame").getARGB(), 0xff102030u);
}

using DescriptionDeathTest = DescriptionTest;

struct FatalLayoutCase {
    const char* layout;
    const char* message;
};

TEST_F(DescriptionDeathTest, BrokenLayoutsEndTheProcess) {
    // The layouts get further from entry to entry: after the unclosed text come a root without
    // defs, defs without themes, and themes without a single theme. The messages are regular
    // expressions, matched against the error output of the child process.
    const FatalLayoutCase cases[] = {
        {"", "could not load xml resources description. Please reinstall"},
        {"<sonavire-ui><defs>", "parse error for gui def: "},
        {"<sonavire-ui/>", "plugin/xui:68: failed assertion `0'"},
        {"<sonavire-ui><defs/></sonavire-ui>", "plugin/xui:69: failed assertion `0'"},
        {"<sonavire-ui><defs><themes/></defs></sonavire-ui>", "plugin/xui:87: failed assertion `0'"},
    };
    for (const FatalLayoutCase& c : cases) {
        // Replaces the layout of the previous case. It must be stored before the death statement,
        // because the description reads it as soon as it is built.
        world_.resources().add("ui/interface.build.xml", c.layout);
        EXPECT_DEATH({ XUIDescription description; }, c.message) << c.layout;
    }
}

TEST_F(DescriptionDeathTest, FallbackMustStandBefore) {
    // Theme b exists but is declared after a. Because a fallback must stand earlier, a chain of
    // fallbacks can only lead backwards and cannot form a circle.
    world_.resources().add("ui/interface.build.xml",
                           layoutWithThemes("<theme path='a' fallback='b'/><theme path='b'/>"));
    EXPECT_DEATH({ XUIDescription description; }, "fallback theme not found: b");
}

TEST_F(DescriptionDeathTest, MisuseEndsTheProcess) {
    // setTheme takes only themes the layout declares; an unknown name is not ignored.
    EXPECT_DEATH(
        {
            XUIDescription description;
            description.setTheme("unknown");
        },
        "plugin/xui:149: failed assertion `0'");
    // Whoever owns the description must destroy its listeners first. The listener is left on the
    // heap, so it is still signed up when reset() destroys the description inside the statement.
    EXPECT_DEATH(
        {
            auto description = std::make_unique<XUIDescription>();
            std::vector<const OrderListener*> log;
            new OrderListener(description.get(), log);  // never leaves
            description.reset();
        },
        "plugin/xui:100: failed assertion `0'");
}

}  // namespace
}  // namespace qndl
