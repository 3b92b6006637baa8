// SPDX-License-Identifier: GPL-3.0-or-later
// The mini view's fit and its smooth scrolling of the two large views,
// stepped through timerCallback.
#include "editor/sound_recording/placement_mini_view.h"

#include "tests/editor/sound_recording/placement_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace qndl {
namespace {

class MiniViewTest : public ::testing::Test {
protected:
    SR2DMiniView& mini() { return rig.panel->miniView(); }
    SR2DView& top() { return rig.panel->topView(); }
    SR2DView& front() { return rig.panel->frontView(); }
    // The mini view's pixel of a world point.
    juce::Point<int> miniPixel(float x, float y) {
        const juce::Point<float> p = mini().worldToPixel({x, y, 0.0f});
        return {juce::roundToInt(p.x), juce::roundToInt(p.y)};
    }
    test::PlacementRig rig;
};

TEST_F(MiniViewTest, FitsTheWholeAreaToItsSize) {
    for (const auto& [w, h, scale] : {std::tuple{211, 131, 10.0f}, {106, 66, 5.0f}}) {
        mini().setSize(w, h);
        mini().fitToModel();
        EXPECT_FLOAT_EQ(mini().scale, scale);
        EXPECT_FLOAT_EQ(mini().originX, -10.5f);
        EXPECT_FLOAT_EQ(mini().originY, -6.5f);
    }
}

TEST_F(MiniViewTest, AClickScrollsByAFifthThenSlowsDownAndEndsOnTheTarget) {
    mini().setSize(106, 66);
    mini().fitToModel();
    top().setSize(600, 400);
    top().originX = top().originY = -1.6f;
    top().positionsChanged();
    const juce::Point<int> origin = miniPixel(0.0f, 0.0f);
    mini().pressTarget(origin.x, origin.y);
    // The clicked point (to the pixel) becomes the view's centre.
    std::vector<float> clicked(3, 0.0f);
    mini().pixelToWorld(clicked, origin.toFloat());
    EXPECT_NEAR(mini().targetX, clicked[0] - 6.0f, 1e-5f);
    EXPECT_NEAR(mini().targetY, clicked[1] - 4.0f, 1e-5f);
    EXPECT_NEAR(mini().targetX, -6.0f, 0.2f);
    EXPECT_NEAR(mini().targetY, -4.0f, 0.2f);

    const float distance = std::hypot(mini().targetX + 1.6f, mini().targetY + 1.6f);
    EXPECT_NEAR(distance, 5.01f, 0.2f);
    std::vector<float> steps;
    float x = top().originX, y = top().originY;
    for (int tick = 0; tick < 500; ++tick) {
        mini().timerCallback();
        steps.push_back(std::hypot(top().originX - x, top().originY - y));
        x = top().originX;
        y = top().originY;
        // The front view follows x only, z = 0 staying 47 px above its bottom row.
        EXPECT_EQ(front().originX, top().originX);
        EXPECT_FLOAT_EQ(front().worldToPixel({0.0f, 0.0f, 0.0f}).y, static_cast<float>(front().getHeight() - 1 - 47));
        if (steps.back() == 0.0f) break;
    }
    // Each tick 0.9 of the one before, until the last lands on the target.
    ASSERT_GE(steps.size(), 4u);
    steps.pop_back();  // the tick that found the target reached
    EXPECT_NEAR(steps[0], 0.2f * distance, 1e-4f);
    float sum = 0.0f;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        sum += steps[i];
        if (i > 0 && i + 1 < steps.size()) EXPECT_NEAR(steps[i], 0.9f * steps[i - 1], 1e-4f) << i;
    }
    EXPECT_LE(steps.back(), 0.9f * steps[steps.size() - 2] + 1e-4f);
    EXPECT_NEAR(sum, distance, 1e-4f);
    EXPECT_EQ(top().originX, mini().targetX);
    EXPECT_EQ(top().originY, mini().targetY);
    // A reached target moves nothing.
    const float fx = front().originX;
    mini().timerCallback();
    EXPECT_EQ(top().originX, mini().targetX);
    EXPECT_EQ(front().originX, fx);
}

// A short scroll starts below the 0.02 m floor and then runs at it.
TEST_F(MiniViewTest, ShortScrollsRunAtTheSlowestStep) {
    const float x = top().originX;
    mini().scrollBy(0.05f, 0.0f);
    std::vector<float> steps;
    for (int tick = 0; tick < 10; ++tick) {
        const float before = top().originX;
        mini().timerCallback();
        steps.push_back(top().originX - before);
    }
    EXPECT_NEAR(steps[0], 0.01f, 1e-5f);
    EXPECT_NEAR(steps[1], 0.02f, 1e-5f);
    EXPECT_NEAR(steps[2], 0.02f, 1e-5f);
    EXPECT_EQ(steps[3], 0.0f);
    EXPECT_EQ(top().originX, x + 0.05f);
}

TEST_F(MiniViewTest, AClickOutsideActsAtTheNearestPointInside) {
    mini().setSize(106, 66);
    mini().fitToModel();
    mini().pressTarget(-40, -40);
    const float tx = mini().targetX, ty = mini().targetY;
    mini().pressTarget(0, 0);
    EXPECT_EQ(mini().targetX, tx);
    EXPECT_EQ(mini().targetY, ty);
    // The view stays inside the area plus its margin.
    EXPECT_GE(mini().targetX, -10.5f);
    EXPECT_LE(mini().targetY + static_cast<float>(top().getHeight()) / top().scale, 6.5f + 1e-5f);
}

TEST_F(MiniViewTest, TheFrontViewScrollsOnlyAcross) {
    const float y = mini().targetY, x = mini().targetX;
    front().pressAt(2, 2, test::kLeft);
    front().dragTo(2, 60, test::kLeft);
    EXPECT_EQ(mini().targetY, y);
    front().dragTo(-48, 60, test::kLeft);
    EXPECT_NEAR(mini().targetX, x + 1.0f, 1e-5f);
}

}  // namespace
}  // namespace qndl
