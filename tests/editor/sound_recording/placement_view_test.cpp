// SPDX-License-Identifier: GPL-3.0-or-later
// The placement views' geometry and mouse editing, run headless through
// their gesture methods: transforms and clamping, hit-testing, the drags
// of microphones, head, handles and lid, the pop-ups, and where the
// markers stand against the positions the engine gives its outputs.
#include "editor/sound_recording/placement_view.h"

#include "params/records/instrument_data.h"
#include "synth/room/mic_ray_model.h"
#include "tests/editor/sound_recording/placement_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qndl {
namespace {

// Drives the placement views through press, drag, move and release calls with pixel coordinates,
// then checks what reached the model, the stored user values and the recorded pop-up requests.
// State is set up by writing user values through the rig, which announces them so that the views
// lay out their markers again; the tests then read marker positions back to know where to press.
// The top-down view edits x and y and the front view x and z, both on one shared model. Googletest
// builds a new fixture for each test, so no placement carries over from one test to the next.
class PlacementViewTest : public ::testing::Test {
protected:
    SR2DPositions& model() { return rig.model(); }
    SR2DView& top() { return rig.panel->topView(); }
    SR2DView& front() { return rig.panel->frontView(); }
    // Puts microphone `n` where the view shows pixel p.
    void micAtPixel(SR2DView& view, int n, juce::Point<float> p) {
        // Starts from the stored position because a view sets just its own two axes; the third
        // must already hold a sensible value. The view must be laid out at its final scroll
        // position, since the pixel is turned into metres with the current scroll.
        std::vector<float> world = rig.snapshot().mics[static_cast<std::size_t>(n)].position;
        view.pixelToWorld(world, p);
        rig.setMicPosition(n, world);
    }
    // Reads a fresh copy taken under the lock, so it shows what was written to the user values and
    // not what the view holds during a drag.
    std::vector<float> storedMic(int n) { return rig.snapshot().mics[static_cast<std::size_t>(n)].position; }
    // In the output mode, with microphone 2 (mode 3) or the head (mode 4)
    // in the top-down view, the marker named ("mic", "head", "diameter",
    // "angle" or "lid").
    const SR2DMarker& placedMarker(int mode, const std::string& which) {
        // Microphone 2 is the sole one enabled, so in mode 3 it takes slot 0 of micMarkers. The
        // returned reference points into the view: fetch it again after another mode change, as
        // the layout may have been rebuilt. A name that matches none of the first four falls
        // through to the lid handle.
        rig.setMode(mode, {2});
        if (mode == 3) micAtPixel(top(), 2, {150.0f, 60.0f});
        if (mode == 4) rig.setHead({1.0f, -1.0f, 1.2f}, 0.0f, 20.0f);
        return which == "mic"        ? top().micMarkers[0]
               : which == "head"     ? top().headMarker
               : which == "diameter" ? top().diameterHandle
               : which == "angle"    ? top().angleHandle
                                     : top().lidHandle;
    }

    test::PlacementRig rig;
};

TEST_F(PlacementViewTest, TransformsRoundTripAndClampToTheLimits) {
    struct Case {
        int axis;
        std::vector<float> world;
        std::vector<float> expected;  // after pixel and back
    };
    // The expected values show the limits: x stops at 10 and -10, y at -6, z at 0 and 3.5. The
    // coordinate a view doesn't show comes back as it went in, such as z = 1.0 in the top-down
    // cases.
    const Case cases[] = {
        {0, {1.2f, 0.8f, 1.0f}, {1.2f, 0.8f, 1.0f}},    {1, {-0.5f, 2.0f, 1.7f}, {-0.5f, 2.0f, 1.7f}},
        {0, {12.0f, -7.0f, 1.0f}, {10.0f, -6.0f, 1.0f}}, {1, {-11.0f, 0.0f, -1.0f}, {-10.0f, 0.0f, 0.0f}},
        {1, {0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 3.5f}},
    };
    for (const Case& c : cases) {
        SR2DView& view = c.axis == 0 ? top() : front();
        std::vector<float> back = c.world;
        // The vector passed in is both input and output: it begins as the case's world point, so
        // the hidden axis has a value to keep while the visible two are overwritten.
        view.pixelToWorld(back, view.worldToPixel(c.world));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[static_cast<std::size_t>(i)], c.expected[static_cast<std::size_t>(i)], 1e-4f);
    }
    // 50 px per metre, y up the screen.
    EXPECT_EQ(top().worldToPixel({1.0f, 1.0f, 0.0f}) - top().worldToPixel({0.0f, 0.0f, 0.0f}),
              juce::Point<float>(50.0f, -50.0f));
}

TEST_F(PlacementViewTest, ANewPanelShowsTheOriginWhereTheWindowOpens) {
    const juce::Point<float> o = top().worldToPixel({0.0f, 0.0f, 0.0f});
    // At 50 px per metre the origin stands 1.6 m in from the left edge and 1.6 m up from the last
    // pixel row, which is height - 1. In the front view the floor, z = 0, lies 47 px above that
    // row.
    EXPECT_EQ(o, juce::Point<float>(80.0f, static_cast<float>(top().getHeight() - 1 - 80)));
    EXPECT_FLOAT_EQ(front().worldToPixel({0.0f, 0.0f, 0.0f}).y, static_cast<float>(front().getHeight() - 1 - 47));
}

TEST_F(PlacementViewTest, AClickNearerTheCornerPressesTheBackgroundAndScrolls) {
    rig.setMode(3, {0});
    micAtPixel(top(), 0, {15.0f, 20.0f});  // 15 px from the click at (6, 8), which is 10 px from the corner
    const std::vector<float> before = storedMic(0);
    const float targetX = rig.panel->miniView().targetX;
    // The background competes by its distance from the corner: 10 px for this click against 15 px
    // for the microphone, so it wins although a marker is near.
    top().pressAt(6, 8, test::kLeft);
    EXPECT_TRUE(top().backgroundMarker.pressed);
    EXPECT_FALSE(top().micMarkers[0].pressed);
    top().dragTo(26, 8, test::kLeft);
    top().releaseAt(26, 8, test::kLeft);
    EXPECT_EQ(storedMic(0), before);
    // Dragging 20 px to the right moves the content with the mouse, so the target goes 20 / 50 =
    // 0.4 m to the left, but no further than -10.5.
    EXPECT_NEAR(rig.panel->miniView().targetX, std::max(targetX - 0.4f, -10.5f), 1e-5f);
    // Nearer the microphone it is the microphone.
    top().pressAt(14, 19, test::kLeft);
    EXPECT_TRUE(top().micMarkers[0].pressed);
}

TEST_F(PlacementViewTest, EqualDistancesGoToTheFirstLaidOut) {
    rig.setMode(3, {0, 1});
    micAtPixel(top(), 0, {200.0f, 100.0f});
    micAtPixel(top(), 1, {200.0f, 100.0f});
    // The click is offset by 3 and 4 px, so it is 5 px from both markers. The tie must go to the
    // earlier one, which a hit test that replaced its best match on equal distance would get
    // wrong.
    EXPECT_EQ(top().hitMarker(203, 104), &top().micMarkers[0]);
}

TEST_F(PlacementViewTest, DragsMoveTheViewsOwnAxesAndStopAtTheLimits) {
    rig.setMode(3, {0});
    micAtPixel(top(), 0, {150.0f, 100.0f});
    const std::vector<float> start = storedMic(0);
    // Top-down: x and y.
    top().pressAt(150, 100, test::kLeft);
    // Ten pixels right and ten up are +0.2 m in x and +0.2 m in y, as screen y runs downwards. The
    // z value is compared exactly below because this view must not touch it, not even by rounding.
    top().dragTo(160, 90, test::kLeft);
    top().releaseAt(160, 90, test::kLeft);
    std::vector<float> now = storedMic(0);
    EXPECT_NEAR(now[0], start[0] + 0.2f, 1e-4f);
    EXPECT_NEAR(now[1], start[1] + 0.2f, 1e-4f);
    EXPECT_EQ(now[2], start[2]);
    // Front: x and z.
    const juce::Point<float> p = front().worldToPixel(now);
    // The marker's position is cut to whole pixels here, which can shift the result by up to one
    // pixel, or 0.02 m; hence the wider tolerance of 0.021 below.
    front().pressAt(static_cast<int>(p.x), static_cast<int>(p.y), test::kLeft);
    front().dragTo(static_cast<int>(p.x) - 5, static_cast<int>(p.y) - 10, test::kLeft);
    front().releaseAt(static_cast<int>(p.x) - 5, static_cast<int>(p.y) - 10, test::kLeft);
    const std::vector<float> after = storedMic(0);
    EXPECT_NEAR(after[0], now[0] - 0.1f, 0.021f);
    EXPECT_EQ(after[1], now[1]);
    EXPECT_NEAR(after[2], now[2] + 0.2f, 0.021f);
    // Far beyond the right edge: x stops at 10.
    const juce::Point<float> q = top().worldToPixel(after);
    top().pressAt(static_cast<int>(q.x), static_cast<int>(q.y), test::kLeft);
    // 5000 px would be 100 m, so the result depends on the limit alone and can be compared
    // exactly.
    top().dragTo(static_cast<int>(q.x) + 5000, static_cast<int>(q.y), test::kLeft);
    top().releaseAt(static_cast<int>(q.x) + 5000, static_cast<int>(q.y), test::kLeft);
    EXPECT_EQ(storedMic(0)[0], 10.0f);
}

TEST_F(PlacementViewTest, HandlesPerViewAndHeadHandleReach) {
    rig.setMode(4);
    const auto listOf = [](SR2DView& v) {
        std::vector<const SR2DMarker*> out(v.markers.begin(), v.markers.end());
        return out;
    };
    // The order is part of the check, because the first marker laid out wins when distances are
    // equal. The front view has no diameter or angle handle.
    EXPECT_EQ(listOf(top()), (std::vector<const SR2DMarker*>{&top().backgroundMarker, &top().headMarker,
                                                             &top().diameterHandle, &top().angleHandle, &top().lidHandle}));
    EXPECT_EQ(listOf(front()),
              (std::vector<const SR2DMarker*>{&front().backgroundMarker, &front().headMarker, &front().lidHandle}));
    EXPECT_EQ(listOf(rig.panel->miniView()), (std::vector<const SR2DMarker*>{&rig.panel->miniView().backgroundMarker}));
    // The reach grows evenly with the diameter: 26 px at 10, 42 px at 50, so 0.4 px per
    // centimetre. For 30 that gives 26 + 20 * 0.4 = 34, the same as 10 + 16 * 1.5.
    for (const auto& [diameter, reach] : {std::pair{10.0f, 26.0f}, {50.0f, 42.0f}, {30.0f, 10.0f + 16.0f * 0.75f / 0.5f}}) {
        rig.setHead({1.0f, -1.0f, 1.2f}, 0.0f, diameter);
        EXPECT_NEAR(top().headMarker.position.getDistanceFrom(top().diameterHandle.position), reach, 1e-4f) << diameter;
        EXPECT_NEAR(top().headMarker.position.getDistanceFrom(top().angleHandle.position), reach, 1e-4f) << diameter;
    }
}

TEST_F(PlacementViewTest, HeadHandlesSetDiameterAndAngle) {
    rig.setMode(4);
    rig.setHead({1.0f, -1.0f, 1.2f}, 0.0f, 20.0f);
    const juce::Point<float> d = top().diameterHandle.position;
    // 0.1 cm per pixel outwards (the handle lies towards the nose, up at angle 0).
    top().pressAt(static_cast<int>(d.x), static_cast<int>(d.y), test::kLeft);
    top().dragTo(static_cast<int>(d.x), static_cast<int>(d.y) - 10, test::kLeft);
    top().releaseAt(static_cast<int>(d.x), static_cast<int>(d.y) - 10, test::kLeft);
    EXPECT_NEAR(rig.snapshot().headDiameter, 21.0f, 1e-4f);

    // The angle handle follows the mouse around the head...
    const juce::Point<float> h = top().headMarker.position;
    juce::Point<float> a = top().angleHandle.position;
    top().pressAt(static_cast<int>(a.x), static_cast<int>(a.y), test::kLeft);
    // Straight right of the head is 90 degrees, as angles count clockwise from up. The one degree
    // of tolerance allows for the whole-pixel mouse coordinates.
    top().dragTo(static_cast<int>(h.x) + 30, static_cast<int>(h.y), test::kLeft);
    top().releaseAt(static_cast<int>(h.x) + 30, static_cast<int>(h.y), test::kLeft);
    EXPECT_NEAR(rig.snapshot().headAngle, 90.0f, 1.0f);
    // ...but within 2 px of its centre it keeps the angle, tells the clients and marks the model.
    struct Counter : SR2DPositionsClient {
        void positionsChanged() override { ++count; }
        int count = 0;
    } counter;
    // The model keeps a pointer to a local object, so it must be taken out again before the test
    // ends; the rig outlives this function's locals. pop_back relies on no other client having
    // been added in between.
    model().clients.push_back(&counter);
    // Read again because the handle moved when the angle changed, while the head's own centre
    // stayed where it was.
    a = top().angleHandle.position;
    const float angle = model().headAngle;
    top().pressAt(static_cast<int>(a.x), static_cast<int>(a.y), test::kLeft);
    // Cleared after the press, so that a true value afterwards can come from the drag alone.
    model().modified = false;
    // Rounding leaves at most half a pixel of error on each axis, so this point is at most 1.5 px
    // across and 0.5 px down from the centre, about 1.58 px, inside the 2 px zone.
    top().dragTo(static_cast<int>(std::round(h.x)) + 1, static_cast<int>(std::round(h.y)), test::kLeft);
    EXPECT_EQ(model().headAngle, angle);
    EXPECT_EQ(counter.count, 1);
    EXPECT_TRUE(model().modified);
    top().releaseAt(static_cast<int>(h.x) + 1, static_cast<int>(h.y), test::kLeft);
    model().clients.pop_back();
}

TEST_F(PlacementViewTest, TheLidHandleWorksWithoutPlacementAndAHundredPixelsLeftOpensIt) {
    rig.setMode(1);
    {
        // The block releases the lock before the change is announced, the same order the rig's own
        // writers follow.
        const AupLock lock(rig.aup(), aup_level::kAll);
        rig.values().lidPosition = 0.0f;
    }
    rig.announce(39);
    ASSERT_NE(model().familyKey, "");
    const juce::Point<float> e = top().lidHandle.position;
    ASSERT_EQ(top().hitMarker(static_cast<int>(e.x), static_cast<int>(e.y)), &top().lidHandle);
    top().pressAt(static_cast<int>(e.x), static_cast<int>(e.y), test::kLeft);
    // Both drags are measured from the press at e, not from the previous step: 50 px left gives
    // 0.5, and 150 px would give 1.5 but stops at 1. The first check reads the model in mid-drag,
    // the last one the stored values after the release.
    top().dragTo(static_cast<int>(e.x) - 50, static_cast<int>(e.y), test::kLeft);
    EXPECT_NEAR(model().lidPosition, 0.5f, 1e-5f);
    top().dragTo(static_cast<int>(e.x) - 150, static_cast<int>(e.y), test::kLeft);
    top().releaseAt(static_cast<int>(e.x) - 150, static_cast<int>(e.y), test::kLeft);
    EXPECT_EQ(rig.snapshot().lidPosition, 1.0f);
}

TEST_F(PlacementViewTest, AFrontLidDragOnALidThatCannotOpenIsIgnored) {
    rig.setMode(1);
    // These go straight into the model without an announcement, so the front view has to be told
    // by hand to lay out its lid handle again before its position is read.
    model().lidOpeningAngle = 0.0f;
    model().lidPosition = 0.3f;
    front().positionsChanged();
    const juce::Point<float> e = front().lidHandle.position;
    front().pressAt(static_cast<int>(e.x), static_cast<int>(e.y), test::kLeft);
    front().dragTo(static_cast<int>(e.x), static_cast<int>(e.y) - 40, test::kLeft);
    EXPECT_EQ(model().lidPosition, 0.3f);
}

TEST_F(PlacementViewTest, RightClicksOpenThePopUpsAndARightDragChangesNothing) {
    struct Case {
        int mode;
        const char* marker;
        juce::String title;
        std::vector<std::pair<juce::String, ParamRef>> entries;
    };
    // Elements count from zero while titles count from one, so element 2 appears as "Mic#3".
    const ParamRef mic2 = ParamRef(88).withElement(2);
    const Case cases[] = {
        {3, "mic", "Mic#3 position", {{"X", mic2.withChild(92)}, {"Y", mic2.withChild(93)}, {"Z", mic2.withChild(94)}}},
        {4, "head", "Head position",
         {{"X", ParamRef(97).withChild(92)}, {"Y", ParamRef(97).withChild(93)}, {"Z", ParamRef(97).withChild(94)}}},
        {4, "diameter", "", {{"", ParamRef(98)}}},
        {4, "angle", "", {{"", ParamRef(99)}}},
        {1, "lid", "", {{"", ParamRef(54)}}},
    };
    for (const Case& c : cases) {
        const SR2DMarker& m = placedMarker(c.mode, c.marker);
        // The recorder collects across cases, so it is emptied before the press to make the count
        // of one below belong to this case.
        rig.messages.popups.clear();
        const UserValues before = rig.snapshot();
        const int x = static_cast<int>(m.position.x), y = static_cast<int>(m.position.y);
        top().pressAt(x, y, test::kRight);
        EXPECT_TRUE(m.pressed) << c.marker;
        top().dragTo(x + 30, y + 30, test::kRight);
        top().releaseAt(x + 30, y + 30, test::kRight);
        // The pending messages are run before anything is compared, so a pop-up request or a write
        // that was posted for later is seen too.
        rig.deliver();
        EXPECT_TRUE(test::samePlacement(rig.snapshot(), before)) << c.marker;
        ASSERT_EQ(rig.messages.popups.size(), 1u) << c.marker;
        const ParamEditPopupRequest& r = rig.messages.popups[0];
        EXPECT_EQ(r.title, c.title);
        // Stops the test on a mismatch, since the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(r.entries.size(), c.entries.size()) << c.marker;
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(r.entries[i].label, c.entries[i].first);
            EXPECT_TRUE(r.entries[i].key == c.entries[i].second) << c.marker << " " << i;
            EXPECT_TRUE(r.entries[i].offerMidiLearn);
            EXPECT_FALSE(r.entries[i].offerRandomise);
            EXPECT_TRUE(r.entries[i].secondKey.isEmpty());
        }
        EXPECT_EQ(r.anchor.get(), &top());
    }
    // The background has none.
    rig.messages.popups.clear();
    top().pressAt(2, 2, test::kRight);
    top().releaseAt(2, 2, test::kRight);
    rig.deliver();
    EXPECT_TRUE(rig.messages.popups.empty());
}

// Each marker names itself and its gesture under the mouse; the background
// stays quiet and the mini view tells how it scrolls.
TEST_F(PlacementViewTest, EachMarkerReportsItsTooltip) {
    struct Case {
        int mode;
        const char* marker;
        juce::String text;
    };
    const Case cases[] = {
        {3, "mic", "Mic#3: drag to move it, right click for its position"},
        {4, "head", "Listener's head: drag to move it, right click for its position"},
        {4, "diameter", "Head diameter: drag outwards to grow the head, inwards to shrink it"},
        {4, "angle", "Head angle: drag around the head to turn it"},
        {1, "lid", "Lid: drag to open or close it"},
    };
    for (const Case& c : cases) {
        const SR2DMarker& m = placedMarker(c.mode, c.marker);
        top().moveTo(static_cast<int>(m.position.x), static_cast<int>(m.position.y));
        EXPECT_EQ(top().getTooltip(), c.text) << c.marker;
    }
    // Moving from the lid to the background also shows that the last marker's text doesn't linger.
    top().moveTo(2, 2);
    EXPECT_TRUE(top().getTooltip().isEmpty());
    EXPECT_EQ(rig.panel->miniView().getTooltip(), "Overview: click or drag to scroll the placement views");
}

// What the views show is where the engine hears: each marker's centre is
// the pixel of the position the ray model gives that output.
TEST_F(PlacementViewTest, MarkersStandWhereTheEngineHearsItsOutputs) {
    // The parameter set is given the address of the values, so both callers declare the values
    // first and the set is destroyed before them. Copying under the lock gives the set its own
    // stable values, and the output list is built last, once the instrument data and the parts are
    // in place.
    const auto engineSet = [this](UserValues& values, PParam& set) {
        const AupLock lock(rig.aup(), aup_level::kAll);
        values = rig.values();
        set.setInstrumentData(rig.world.manager->hub()->getParam(lock).getInstrumentData());
        set.setParts(&values, &rig.aup().engineSettings());
        set.buildOutputList();
    };
    // The gaps are deliberate test data: outputs 0, 1 and 2 belong to microphones 0, 2 and 4, so
    // markers and outputs must agree by their order among the enabled ones, not by microphone
    // number.
    rig.setMode(3, {0, 2, 4});
    micAtPixel(top(), 4, {40.0f, 30.0f});
    {
        UserValues values;
        PParam set;
        engineSet(values, set);
        ASSERT_EQ(set.outputSources().size(), 3u);
        for (unsigned i = 0; i < 3; ++i) {
            const std::vector<float> p = outputPosition(set, i);
            // Exact equality holds because both sides should be the same world position put
            // through the same transform.
            EXPECT_EQ(top().micMarkers[i].position, top().worldToPixel(p)) << i;
            EXPECT_EQ(front().micMarkers[i].position, front().worldToPixel(p)) << i;
        }
    }
    rig.setMode(4);
    for (float angle : {0.0f, 90.0f, -135.0f}) {
        rig.setHead({1.0f, -1.5f, 1.2f}, angle, 18.0f);
        UserValues values;
        PParam set;
        engineSet(values, set);
        const std::vector<float> ear0 = outputPosition(set, 0), ear1 = outputPosition(set, 1);
        const juce::Point<float> h = top().headMarker.position;
        const juce::Point<float> e0 = top().worldToPixel(ear0), e1 = top().worldToPixel(ear1);
        // The head between the ears...
        EXPECT_NEAR(((e0 + e1) / 2.0f).getDistanceFrom(h), 0.0f, 1e-3f) << angle;
        // ...on the line across the chevron (towards the diameter handle), ear 0 on its left.
        const juce::Point<float> nose = top().diameterHandle.position - h;
        const juce::Point<float> ear = e0 - h;
        // A dot product of zero means the ear direction is at right angles to the nose direction.
        EXPECT_NEAR(nose.x * ear.x + nose.y * ear.y, 0.0f, 1e-2f) << angle;
        // At angle 0 the nose points up, say (0, -29), and an ear 4 px to the left is (-4, 0): 0 *
        // 0 - (-29) * (-4) = -116, which is negative. Swapped ears would give +116.
        EXPECT_LT(nose.x * ear.y - nose.y * ear.x, 0.0f) << angle;  // screen y down: left of the nose
    }
}

}  // namespace
}  // namespace qndl
