// SPDX-License-Identifier: GPL-3.0-or-later
// Balloon: which side it takes, how it keeps inside its area, where its
// bubble and content go, and where it lives.
#include "gui/balloon_component.h"
#include "tests/gui/support/gui_test_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Checks the balloon in two stages. The placement tests call the static place() with plain
// rectangles, so side, bounds, tip and body come out of numbers alone, without a component. The
// fixture tests then drive a live balloon: content goes in first, the balloon gets a parent or the
// desktop, and a pointAt call computes size, side and position from both. The expected rectangles
// of the live tests follow the same placement rules as the table.
struct PlacementCase {
    const char* what;
    juce::Rectangle<int> area, target;
    // Bit set of the sides allowed: 15 allows all four and 2 only the one below. With 0 the
    // balloon still goes above.
    int mask;
    // 0 is below the target, 1 right of it, 2 above and 3 left.
    int side;
    // In the coordinates of area. Centred on the target first, then pushed inside: a target 40
    // wide at x 0 has its centre at 20, so x would be -10 and becomes 2.
    juce::Rectangle<int> bounds;
    // Relative to bounds, 2 px inside the edge that faces the target. A push moves the balloon but
    // not the point aimed at: pushed from y 300 to 258, the tip goes from 2 to 44, outside the 40
    // px height.
    juce::Point<float> tip;
};

// Balloons of 60 x 40 (arrow depth 10) in a 400 x 300 area unless said.
const PlacementCase kPlacements[] = {
    {"square, roomier sideways: right on a tie", {0, 0, 400, 300}, {180, 130, 40, 40}, 15, 1, {220, 130, 60, 40},
     {2.0f, 20.0f}},
    {"square, more room above", {0, 0, 400, 300}, {180, 200, 40, 40}, 15, 2, {170, 160, 60, 40}, {30.0f, 38.0f}},
    {"square, more room below", {0, 0, 400, 300}, {180, 20, 40, 40}, 15, 0, {170, 60, 60, 40}, {30.0f, 2.0f}},
    {"wide: never sideways, above on a tie", {0, 0, 400, 300}, {100, 130, 200, 40}, 15, 2, {170, 90, 60, 40},
     {30.0f, 38.0f}},
    {"tall: never above or below", {0, 0, 400, 300}, {180, 50, 20, 200}, 15, 1, {200, 130, 60, 40}, {2.0f, 20.0f}},
    {"tall, more room left", {0, 0, 400, 300}, {300, 50, 20, 200}, 15, 3, {240, 130, 60, 40}, {58.0f, 20.0f}},
    {"mask 0 goes above", {0, 0, 400, 300}, {180, 20, 40, 40}, 0, 2, {170, 2, 60, 40}, {30.0f, 16.0f}},
    {"only below, no room: pushed back, tip shifted", {0, 0, 400, 300}, {180, 280, 40, 20}, 2, 0,
     {170, 258, 60, 40}, {30.0f, 44.0f}},
    {"2 px from the left edge", {0, 0, 400, 300}, {0, 200, 40, 10}, 15, 2, {2, 160, 60, 40}, {18.0f, 38.0f}},
    {"2 px from the right edge", {0, 0, 400, 300}, {370, 200, 30, 10}, 15, 2, {338, 160, 60, 40}, {47.0f, 38.0f}},
    {"narrower area: the right edge wins", {0, 0, 50, 300}, {10, 200, 30, 10}, 15, 2, {-12, 160, 60, 40},
     {37.0f, 38.0f}},
    {"area off the origin", {100, 50, 400, 300}, {100, 250, 40, 10}, 15, 2, {102, 210, 60, 40}, {18.0f, 38.0f}},
};

TEST(BalloonPlacement, Table) {
    for (const PlacementCase& c : kPlacements) {
        const BalloonPlacement p = BalloonComponent::place(c.area, c.target, 60, 40, c.mask);
        EXPECT_EQ(p.side, c.side) << c.what;
        EXPECT_EQ(p.bounds, c.bounds) << c.what;
        EXPECT_FLOAT_EQ(p.tip.x, c.tip.x) << c.what;
        EXPECT_FLOAT_EQ(p.tip.y, c.tip.y) << c.what;
    }
}

// The body is the balloon without its arrow. The depth is 10 at most and a third of the shorter
// side at most: 60 x 40 would allow 13 and gets 10, 30 x 24 gets 8.
TEST(BalloonPlacement, BodyLeavesTheArrowDepthOnTheArrowSide) {
    const juce::Rectangle<int> area(0, 0, 400, 300);
    // Below the target the arrow points up, so the body starts at y 10. In the next three the
    // balloon is above, right and left, and the bottom, left and right edge give way.
    EXPECT_EQ(BalloonComponent::place(area, {180, 20, 40, 40}, 60, 40, 15).body, juce::Rectangle<int>(0, 10, 60, 30));
    EXPECT_EQ(BalloonComponent::place(area, {180, 200, 40, 40}, 60, 40, 15).body, juce::Rectangle<int>(0, 0, 60, 30));
    EXPECT_EQ(BalloonComponent::place(area, {180, 130, 40, 40}, 60, 40, 15).body, juce::Rectangle<int>(10, 0, 50, 40));
    EXPECT_EQ(BalloonComponent::place(area, {300, 50, 20, 200}, 60, 40, 15).body, juce::Rectangle<int>(0, 0, 50, 40));
    // A small balloon's arrow is a third of its shorter side.
    EXPECT_EQ(BalloonComponent::place(area, {180, 20, 40, 40}, 30, 24, 15).body, juce::Rectangle<int>(0, 8, 30, 16));
}

class BalloonTest : public testing::Test {
protected:
    test::GuiTestWorld world_;
};

TEST_F(BalloonTest, ContentSitsInTheBubbleAgainstTheArrowSide) {
    juce::Component parent;
    parent.setSize(400, 300);
    BalloonComponent balloon;
    auto* content = new juce::Component;
    content->setSize(40, 20);
    // The balloon takes ownership of the content, so the test never deletes it. The 3 is the
    // margin around it.
    balloon.setContentComponent(content, 3);
    parent.addAndMakeVisible(balloon);
    balloon.pointAtArea({180, 20, 40, 40});  // below: 76 x 56, arrow 10
    EXPECT_EQ(balloon.getSide(), 0);
    // Bubble 40 + 2 * 3 by 20 + 2 * 3, plus 30 on both axes: 76 x 56. Centred under x 200 that
    // starts at 162.
    EXPECT_EQ(balloon.getBounds(), juce::Rectangle<int>(162, 60, 76, 56));
    // Centred across, (76 - 46) / 2 = 15, but against the arrow side in height, directly below the
    // 10 px arrow.
    EXPECT_EQ(balloon.getBubble(), juce::Rectangle<int>(15, 10, 46, 26));
    EXPECT_EQ(content->getPosition(), juce::Point<int>(18, 13));
    EXPECT_TRUE(content->isVisible());

    content->setSize(0, 20);  // an empty axis still gets a bubble of 10 plus the margins
    balloon.pointAtArea({180, 200, 40, 40});
    EXPECT_EQ(balloon.getSide(), 2);
    EXPECT_EQ(balloon.getBubble().getWidth(), 16);
    EXPECT_EQ(balloon.getBubble().getBottom(), balloon.getBody().getBottom());
}

TEST_F(BalloonTest, ReplacingTheContentDeletesTheOldOne) {
    BalloonComponent balloon;
    auto* first = new juce::Component;
    juce::Component::SafePointer<juce::Component> watch(first);
    balloon.setContentComponent(first, 2);
    // Deleting before comparing the pointers would leave the balloon with a dead content here.
    balloon.setContentComponent(first, 4);  // the same one stays
    EXPECT_NE(watch.getComponent(), nullptr);
    balloon.setContentComponent(new juce::Component, 4);
    EXPECT_EQ(watch.getComponent(), nullptr);
    EXPECT_EQ(balloon.getMargin(), 4);
}

TEST_F(BalloonTest, NestedContainersGiveTheOuterOne) {
    juce::Component outer, inner, anchor;
    outer.setSize(400, 300);
    inner.setBounds(50, 40, 200, 200);
    anchor.setBounds(10, 100, 100, 20);
    outer.addAndMakeVisible(inner);
    inner.addAndMakeVisible(anchor);
    outer.getProperties().set("IsBalloonContainer", true);
    inner.getProperties().set("IsBalloonContainer", true);
    // The search goes on past inner to the top of the parent chain, so the outermost marked
    // component wins. The starting component counts too.
    EXPECT_EQ(BalloonComponent::findBalloonContainer(&anchor), &outer);
    EXPECT_EQ(BalloonComponent::findBalloonContainer(&outer), &outer);
    EXPECT_EQ(BalloonComponent::findBalloonContainer(nullptr), nullptr);
    // The value of the property decides, not its presence.
    outer.getProperties().set("IsBalloonContainer", false);
    EXPECT_EQ(BalloonComponent::findBalloonContainer(&anchor), &inner);
    outer.getProperties().set("IsBalloonContainer", true);

    BalloonComponent balloon;
    BalloonComponent::addToBalloonContainer(&balloon, &anchor);
    EXPECT_EQ(balloon.getParentComponent(), &outer);
    EXPECT_TRUE(balloon.isVisible());
    balloon.pointAtComponent(&anchor);  // the anchor lies at (60, 140, 100, 20) in the outer one
    // A wide target rules out the sides, and 140 px are free both above and below, so the tie goes
    // above. Without content the balloon is 30 x 30: x is 110 - 15 and y is 140 - 30.
    EXPECT_EQ(balloon.getSide(), 2);
    EXPECT_EQ(balloon.getBounds(), juce::Rectangle<int>(95, 110, 30, 30));
}

// With no marked ancestor the balloon becomes its own window, and the screen's work area takes the
// part of the parent's bounds. The target lies left of that area, so the 2 px distance from the
// edge applies in screen coordinates.
TEST_F(BalloonTest, WithoutContainerTheBalloonIsADesktopWindowOnTheWorkArea) {
    juce::Component anchor;
    anchor.setBounds(0, 0, 40, 20);
    BalloonComponent balloon;
    BalloonComponent::addToBalloonContainer(&balloon, &anchor);
    ASSERT_TRUE(balloon.isOnDesktop());
    EXPECT_TRUE(balloon.isVisible());
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    const juce::Rectangle<int> work = display->userArea;
    balloon.pointAtArea({work.getX() - 100, work.getY() + 200, 40, 10});
    EXPECT_EQ(balloon.getScreenX(), work.getX() + 2);
    balloon.removeFromDesktop();
}

TEST_F(BalloonTest, LeaveModalCommandEndsTheModalState) {
    BalloonComponent balloon;
    balloon.enterModalState(false);
    ASSERT_TRUE(balloon.isCurrentlyModal());
    // An unrelated command must leave the modal state alone.
    balloon.handleCommandMessage(12);
    EXPECT_TRUE(balloon.isCurrentlyModal());
    balloon.handleCommandMessage(BalloonComponent::kLeaveModalCommand);
    EXPECT_FALSE(balloon.isCurrentlyModal());
}

}  // namespace
}  // namespace qndl
