// SPDX-License-Identifier: GPL-3.0-or-later
// The hosted tests' X helper on a window of our own: its private display,
// a capture from the server, a click and a key typed through XTest that
// reach the JUCE component under them, and a top-level window found by
// its title.
#include "tests/plugin/x11_session.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {
namespace {

class Probe : public juce::Component {
public:
    Probe() {
        setWantsKeyboardFocus(true);
        setSize(200, 120);
    }
    void paint(juce::Graphics& g) override {
        g.fillAll(juce::Colour(0xff2080c0));
        g.setColour(juce::Colour(0xffe04010));
        g.fillRect(0, 0, 50, 40);
        ++paints;
    }
    void mouseDown(const juce::MouseEvent& e) override {
        clicks.push_back(e.getPosition());
        grabKeyboardFocus();
    }
    bool keyPressed(const juce::KeyPress& key) override {
        keys += static_cast<char>(key.getTextCharacter());
        return true;
    }
    int paints = 0;
    std::vector<juce::Point<int>> clicks;
    std::string keys;
};

TEST(X11Session, ClicksKeysAndCapturesReachAWindowOnItsOwnDisplay) {
    test::PrivateXServer server;
    ASSERT_TRUE(server.running());
    juce::ScopedJuceInitialiser_GUI juce;
    Probe probe;
    probe.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    probe.getPeer()->setTitle("x11 probe");
    probe.setTopLeftPosition(100, 80);
    probe.setVisible(true);
    ASSERT_TRUE(test::pumpUntil([&] { return probe.paints > 0; }, 10.0));
    test::pumpFor(0.2);

    test::XSession x;
    ASSERT_TRUE(x.isOpen());
    const auto window = reinterpret_cast<unsigned long>(probe.getWindowHandle());
    EXPECT_EQ(x.screenBounds(window), juce::Rectangle<int>(100, 80, 200, 120));
    EXPECT_EQ(x.windowsNamed("x11 probe"), std::vector<unsigned long>{window});
    const juce::Image shot = x.capture(window);
    ASSERT_TRUE(shot.isValid());
    EXPECT_EQ(shot.getWidth(), 200);
    EXPECT_EQ(shot.getPixelAt(10, 10), juce::Colour(0xffe04010));
    EXPECT_EQ(shot.getPixelAt(150, 100), juce::Colour(0xff2080c0));

    x.click(100 + 120, 80 + 60);
    ASSERT_TRUE(test::pumpUntil([&] { return !probe.clicks.empty(); }, 5.0));
    EXPECT_EQ(probe.clicks.front(), juce::Point<int>(120, 60));
    x.typeKey("k");
    EXPECT_TRUE(test::pumpUntil([&] { return probe.keys == "k"; }, 5.0)) << probe.keys;
    probe.removeFromDesktop();
}

}  // namespace
}  // namespace qndl
