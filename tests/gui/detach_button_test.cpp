// SPDX-License-Identifier: GPL-3.0-or-later
// Detach strip: where it answers the mouse, the hint's fade and veil, and a
// drag that detaches the panel and then moves its window.
#include "gui/animation_timer_manager.h"
#include "gui/detach_button.h"
#include "gui/detachable_window_manager.h"
#include "gui/detached_window.h"
#include "tests/gui/support/gui_test_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Tests the strip over a panel held by a real window manager, with hand-made mouse events and
// animation ticks. Entering and leaving set the direction of the hint's fade, ticks of the shared
// timer move it, and paint draws from the level reached. The strip asks the manager whether its
// panel is attached, and a drag goes through the manager as well, first to detach and then to move
// the window.
class DetachButtonTest : public testing::Test {
protected:
    DetachButtonTest() {
        editor_.setSize(600, 400);
        panel_ = new juce::Component("presets");
        panel_->setBounds(20, 30, 300, 200);
        manager_ = std::make_unique<DetachableWindowManager>();
        manager_->addComponent(panel_, &editor_, -1, {}, nullptr);
        strip_ = std::make_unique<DetachButton>(panel_, manager_.get());
        panel_->addAndMakeVisible(*strip_);
    }
    ~DetachButtonTest() override {
        // The strip holds pointers to the panel and the manager, so it goes before the manager.
        strip_.reset();
        manager_.reset();
    }
    juce::MouseEvent at(int x, int y) {
        return test::mouseEventOn(*strip_, {static_cast<float>(x), static_cast<float>(y)});
    }
    // Paints the current state and reads one pixel in the middle, where nothing but the veil can
    // show.
    float maxAlphaOfPaint() {
        juce::Image canvas(juce::Image::ARGB, strip_->getWidth(), strip_->getHeight(), true);
        juce::Graphics g(canvas);
        strip_->paint(g);
        return canvas.getPixelAt(150, 100).getFloatAlpha();  // inside, away from frame and text
    }

    test::GuiTestWorld world_;
    juce::Component editor_;
    juce::Component* panel_;
    std::unique_ptr<DetachableWindowManager> manager_;
    std::unique_ptr<DetachButton> strip_;
};

// The component covers the whole panel, so hitTest has to let the mouse through below the strip.
// Height 12 answers for y 0 to 11. x 290 lies in the area of the hidden text button and follows
// the same rule.
TEST_F(DetachButtonTest, AnswersOnlyInTheStripWhileAttached) {
    EXPECT_EQ(strip_->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
    EXPECT_EQ(strip_->getDetachTextButton().getBounds(), juce::Rectangle<int>(250, 0, 50, 14));
    EXPECT_FALSE(strip_->getDetachTextButton().isVisible());
    struct Case {
        int stripHeight, y;
        bool hits;
    };
    for (const Case& c : {Case{12, 11, true}, Case{12, 12, false}, Case{20, 19, true}, Case{20, 20, false}}) {
        strip_->setStripHeight(c.stripHeight);
        EXPECT_EQ(strip_->hitTest(150, c.y), c.hits) << c.stripHeight << " " << c.y;
        EXPECT_EQ(strip_->hitTest(290, c.y), c.hits) << c.stripHeight << " " << c.y;
    }
    strip_->setStripHeight(12);
    manager_->setAttached(panel_, false);
    EXPECT_TRUE(strip_->isContentDetached());
    EXPECT_FALSE(strip_->hitTest(150, 0));
    // Calling mouseEnter directly passes by hitTest, so this shows that a detached panel starts no
    // fade by itself.
    strip_->mouseEnter(at(10, 5));
    AnimationTimerManager::runOneTick();
    EXPECT_EQ(strip_->getHoverLevel(), 0.0f);
    manager_->setAttached(panel_, true);
    EXPECT_FALSE(strip_->isContentDetached());
    EXPECT_TRUE(strip_->hitTest(150, 0));
}

// A tick moves the level by 0.05, so the fade takes 20. The veil stays away up to level 0.8 and
// reaches an alpha of 0.1 at 1.
TEST_F(DetachButtonTest, HintFadesInOverTwentyTicksUnderALightVeil) {
    strip_->mouseEnter(at(10, 5));
    float brightest = 0.0f;
    int ticks = 0;
    // The limit of 30 ends the loop if the level stops rising.
    while (strip_->getHoverLevel() < 1.0f && ticks < 30) {
        AnimationTimerManager::runOneTick();
        ++ticks;
        brightest = std::max(brightest, maxAlphaOfPaint());
        // Adding 0.05 repeatedly in float may end slightly above 0.8, hence the allowance.
        if (strip_->getHoverLevel() <= 0.8f + 1e-6f) {
            EXPECT_EQ(maxAlphaOfPaint(), 0.0f) << ticks;  // the veil only at the end of the fade
        }
    }
    EXPECT_EQ(ticks, 20);
    EXPECT_NEAR(brightest, 0.1f, 0.01f);

    strip_->mouseExit(at(10, 5));
    for (int i = 0; i < 10; ++i) AnimationTimerManager::runOneTick();
    EXPECT_NEAR(strip_->getHoverLevel(), 0.5f, 1e-5f);
    // Ten ticks would do. The two extra ones show that the level stops at exactly 0.
    for (int i = 0; i < 12; ++i) AnimationTimerManager::runOneTick();
    EXPECT_EQ(strip_->getHoverLevel(), 0.0f);
    juce::Image canvas(juce::Image::ARGB, 300, 200, true);
    juce::Graphics g(canvas);
    strip_->paint(g);
    EXPECT_EQ(canvas.getPixelAt(0, 0).getAlpha(), 0);  // no frame once faded
}

TEST_F(DetachButtonTest, DragDetachesThenMovesTheWindow) {
    editor_.addToDesktop(0);
    strip_->mouseDrag(at(100, 6));
    DetachableWindowManager::Entry* entry = manager_->findEntryForComponent(panel_);
    ASSERT_NE(entry->window, nullptr);
    EXPECT_TRUE(strip_->isContentDetached());
    const juce::Point<int> first = entry->window->getPosition();
    // Taken before the drag, because the strip moves with the window and the same local point
    // would then lie elsewhere on the screen.
    const juce::Point<int> mouse = strip_->localPointToGlobal(juce::Point<int>(130, 16));
    strip_->mouseDrag(at(130, 16));
    // The grab point is kept from the first drag: (100, 6) in the strip plus the 20 px title bar
    // above the panel.
    EXPECT_EQ(entry->window->getPosition(), mouse - juce::Point<int>(100, 26));
    EXPECT_NE(entry->window->getPosition(), first);
    editor_.removeFromDesktop();
}

}  // namespace
}  // namespace qndl
