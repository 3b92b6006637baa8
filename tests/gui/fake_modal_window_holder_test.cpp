// SPDX-License-Identifier: GPL-3.0-or-later
// Pseudo-modal holder: the veil's fade, closing by the content or a veil
// click (deleted on the message loop, never inside the content's own
// call), and the keyboard focus around it.
#include "gui/animation_timer_manager.h"
#include "gui/fake_modal_window_holder.h"
#include "tests/gui/support/gui_test_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Tests the holder that lays a veil and a dialog over a component. The fixture's open() builds a
// new dialog and holder over covered_ and keeps safe pointers to both, which turn null when they
// are deleted. The fade is stepped by hand with runOneTick(), so its level is known after each
// step. Closing has two stages: the holder is hidden at once, and it is deleted with its dialog
// when runPendingMessages() works through the queue. A test whose holder is still open at its end
// deletes it itself.
struct Painted : juce::Component {
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xffffffffu)); }
};

// A dialog whose button hides it and then goes on using its own members.
struct Dialog : juce::Component {
    Dialog() {
        setSize(60, 40);
        setWantsKeyboardFocus(true);
        ok.onClick = [this] {
            // The holder hears of this change while the handler is still running, so it may hide
            // itself here but must leave the deletion to a later message, or the next two lines
            // would use freed memory.
            setVisible(false);
            closedTexts.add("closed");  // still alive here
            ok.setButtonText("done");
        };
        addAndMakeVisible(ok);
    }
    juce::TextButton ok{"ok"};
    juce::StringArray closedTexts;
};

class HolderTest : public testing::Test {
protected:
    HolderTest() { covered_.setSize(200, 100); }
    // The holder takes over the dialog and deletes it with itself. A second call overwrites the
    // pointers, so the earlier holder has to be gone by then.
    FakeModalWindowHolder* open(bool closeOnClick, bool dark, bool grabFocus = false) {
        dialog_ = new Dialog;
        dialogWatch_ = dialog_;
        auto* holder = new FakeModalWindowHolder(&covered_, dialog_, closeOnClick, dark, grabFocus);
        // Centring is relative to the parent, so it follows the construction: (200 - 60) / 2 = 70
        // and (100 - 40) / 2 = 30.
        dialog_->setCentreRelative(0.5f, 0.5f);
        holderWatch_ = holder;
        return holder;
    }

    // Declared first, so it is built before the components and destroyed after them.
    test::GuiTestWorld world_;
    Painted covered_;
    // Dangles once the holder is deleted; dialogWatch_ tells whether it may still be used.
    Dialog* dialog_ = nullptr;
    juce::Component::SafePointer<juce::Component> dialogWatch_;
    juce::Component::SafePointer<juce::Component> holderWatch_;
};

TEST_F(HolderTest, VeilFadesInOverFourTicks) {
    struct Case {
        bool dark;
        float levels[4];
    };
    // A quarter of the final level per tick: 0.5 / 4 = 0.125 for dark, 0.3 / 4 = 0.075 for light.
    const Case cases[] = {{true, {0.125f, 0.25f, 0.375f, 0.5f}}, {false, {0.075f, 0.15f, 0.225f, 0.3f}}};
    for (const Case& c : cases) {
        FakeModalWindowHolder* holder = open(false, c.dark);
        EXPECT_EQ(holder->getParentComponent(), &covered_);
        EXPECT_EQ(holder->getBounds(), covered_.getLocalBounds());
        EXPECT_EQ(dialog_->getBounds(), juce::Rectangle<int>(70, 30, 60, 40));
        EXPECT_TRUE(holder->isOpaque());
        for (int tick = 0; tick < 4; ++tick) {
            EXPECT_TRUE(holder->hasSnapshot()) << tick;
            AnimationTimerManager::runOneTick();
            EXPECT_NEAR(holder->getOpacity(), c.levels[tick], 1e-6) << tick;
        }
        EXPECT_FALSE(holder->hasSnapshot());
        EXPECT_FALSE(holder->isOpaque());
        EXPECT_FALSE(holder->isAnimating());
        // A further tick must not carry the veil past its final level.
        AnimationTimerManager::runOneTick();
        EXPECT_FLOAT_EQ(holder->getOpacity(), c.levels[3]);

        juce::Image canvas(juce::Image::ARGB, 200, 100, true);
        juce::Graphics g(canvas);
        holder->paint(g);
        // With the snapshot gone the veil alone is painted on the clear canvas, so alpha is 0.5 x
        // 255 = 127.5 or 0.3 x 255 = 76.5.
        EXPECT_NEAR(canvas.getPixelAt(1, 1).getAlpha(), c.levels[3] * 255.0f, 1.0f);
        delete holder;  // deleting it directly takes the content along
        EXPECT_EQ(dialogWatch_.getComponent(), nullptr);
    }
}

TEST_F(HolderTest, SnapshotShowsTheCoveredComponentUnderTheVeil) {
    FakeModalWindowHolder* holder = open(false, true);
    AnimationTimerManager::runOneTick();
    AnimationTimerManager::runOneTick();
    juce::Image canvas(juce::Image::ARGB, 200, 100, true);
    juce::Graphics g(canvas);
    holder->paint(g);
    // Two of the four ticks give 0.25, and 255 x 0.75 = 191.25.
    EXPECT_NEAR(canvas.getPixelAt(1, 1).getRed(), 191, 2);  // white under a quarter of black
    EXPECT_EQ(canvas.getPixelAt(1, 1).getAlpha(), 255);
    delete holder;
}

TEST_F(HolderTest, VeilClickClosesOnlyWhenAllowed) {
    for (bool allowed : {false, true}) {
        FakeModalWindowHolder* holder = open(allowed, false);
        holder->mouseDown(test::mouseEventOn(*holder));
        EXPECT_EQ(holder->isVisible(), !allowed);
        test::runPendingMessages();
        EXPECT_EQ(holderWatch_.getComponent() == nullptr, allowed);
        EXPECT_EQ(dialogWatch_.getComponent() == nullptr, allowed);
        // In the allowed case the message loop has already deleted it.
        if (!allowed) delete holder;
    }
}

TEST_F(HolderTest, HidingTheContentClosesAfterItsHandlerReturns) {
    FakeModalWindowHolder* holder = open(false, true);
    dialog_->ok.triggerClick();  // asynchronous click
    test::runPendingMessages();
    EXPECT_EQ(holderWatch_.getComponent(), nullptr);
    EXPECT_EQ(dialogWatch_.getComponent(), nullptr);

    holder = open(false, true);
    // Called directly, so the test can look at the dialog between its hiding and its deletion.
    dialog_->ok.onClick();  // straight from the button's handler
    EXPECT_FALSE(holder->isVisible());
    ASSERT_NE(dialogWatch_.getComponent(), nullptr);
    EXPECT_EQ(dialog_->closedTexts, juce::StringArray("closed"));
    EXPECT_EQ(dialog_->ok.getButtonText(), "done");
    dialog_->setVisible(true);  // a second change does not close twice
    test::runPendingMessages();
    EXPECT_EQ(holderWatch_.getComponent(), nullptr);
    EXPECT_EQ(dialogWatch_.getComponent(), nullptr);
}

TEST_F(HolderTest, FocusReturnsToItsEarlierOwnerUnlessItDied) {
    // Keyboard focus needs a real window, so the covered component gets one.
    covered_.addToDesktop(0);
    covered_.setVisible(true);
    auto* field = new juce::TextEditor;
    field->setBounds(0, 0, 50, 20);
    covered_.addAndMakeVisible(field);
    covered_.toFront(true);
    field->grabKeyboardFocus();
    if (juce::Component::getCurrentlyFocusedComponent() != field) {
        // The covered component does not own its children, so the field is deleted by hand.
        delete field;
        covered_.removeFromDesktop();
        GTEST_SKIP() << "this display gives no window the keyboard focus";
    }
    FakeModalWindowHolder* holder = open(false, true, true);
    // The argument true also counts focus held by a child, such as the button.
    EXPECT_TRUE(dialog_->hasKeyboardFocus(true));
    holder->close();
    test::runPendingMessages();
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), field);

    holder = open(false, true, true);
    delete field;  // the earlier owner dies meanwhile
    holder->close();
    test::runPendingMessages();
    EXPECT_EQ(holderWatch_.getComponent(), nullptr);
    covered_.removeFromDesktop();
}

}  // namespace
}  // namespace qndl
