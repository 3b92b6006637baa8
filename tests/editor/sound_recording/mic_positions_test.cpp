// SPDX-License-Identifier: GPL-3.0-or-later
// The placement model over the editor-side record: its tables, which
// microphones it holds, what a release commits (clamped, once announced),
// which announcements reload it, and the board it outlines.
#include "editor/sound_recording/mic_positions.h"

#include "params/records/instrument_data.h"
#include "tests/editor/sound_recording/placement_rig.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// The second argument is what comes back for a class or mode outside the table: classes 15 and -1
// give "before", modes 0 and 5 give 7. Both are values that no table entry yields, so a fallback
// can't be mistaken for a mapped result.
TEST(PlacementModel, ClassesAndModesMapToFamiliesAndOutputClasses) {
    const std::pair<int, const char*> families[] = {
        {0, "grand"}, {1, "upright"}, {2, "grand"},   {3, "tinebar"},  {4, "vibra"},   {5, "harpsichord"},
        {6, "fortepiano"}, {7, "cloches"}, {8, "clav"},    {9, "cimbalom"}, {10, "celesta"}, {11, "vibra"},
        {12, "vibra"}, {13, "vibra"}, {14, "grand"}, {15, "before"},  {-1, "before"}};
    for (const auto& [cls, key] : families) EXPECT_EQ(SR2DPositions::familyKeyFor(cls, "before"), key) << cls;
    const std::pair<int, int> classes[] = {{1, 0}, {2, 0}, {3, 1}, {4, 2}, {0, 7}, {5, 7}};
    for (const auto& [mode, cls] : classes) EXPECT_EQ(SR2DPositions::outputClassFor(mode, 7), cls) << mode;
}

class PlacementModelTest : public ::testing::Test {
protected:
    test::PlacementRig rig;
    SR2DPositions& model() { return rig.model(); }
};

TEST_F(PlacementModelTest, HoldsTheEnabledMicrophonesWithTheirListIndices) {
    rig.setMode(3, {0, 2});
    // The model packs the enabled microphones together, so its index 1 stands for entry 2 of the
    // record. listIndex is the way back to the record, and the later position check relies on it.
    ASSERT_EQ(model().mics.size(), 2u);
    EXPECT_EQ(model().mics[0].listIndex, 0);
    EXPECT_EQ(model().mics[1].listIndex, 2);
    EXPECT_EQ(model().outputClass, 1);
    const UserValues v = rig.snapshot();
    EXPECT_EQ(model().mics[1].position, v.mics[2].position);

    // The output class follows from the mode alone: without any microphone, mode 3 still gives
    // class 1.
    rig.setMode(3, {});
    EXPECT_TRUE(model().mics.empty());
    EXPECT_EQ(model().outputClass, 1);
}

// The class goes from 2 to 0 when the mode goes from 4 to 1, but position, angle and diameter of
// the head must come through the reload unchanged.
TEST_F(PlacementModelTest, ModeChangeKeepsTheHead) {
    rig.setMode(4);
    rig.setHead({1.0f, -2.0f, 1.3f}, 30.0f, 20.0f);
    EXPECT_EQ(model().outputClass, 2);
    rig.setMode(1);
    EXPECT_EQ(model().outputClass, 0);
    EXPECT_EQ(model().headPosition, (std::vector<float>{1.0f, -2.0f, 1.3f}));
    EXPECT_EQ(model().headAngle, 30.0f);
    EXPECT_EQ(model().headDiameter, 20.0f);
}

TEST_F(PlacementModelTest, LimitsComeFromThePositionDescriptors) {
    EXPECT_EQ(model().minCorner, (std::vector<float>{-10.0f, -6.0f, 0.0f}));
    EXPECT_EQ(model().maxCorner, (std::vector<float>{10.0f, 6.0f, 3.5f}));
    EXPECT_EQ(model().headDiameterMin, 10.0f);
    EXPECT_EQ(model().headDiameterMax, 50.0f);
}

TEST_F(PlacementModelTest, CommitStoresClampedValuesAndAnnouncesOnce) {
    rig.setMode(3, {0, 2});
    // Created after setMode, so the log holds only what commit announces.
    test::AnnouncementLog log(rig.world.manager.get());
    model().mics[1].position = {12.0f, -7.0f, 1.0f};
    model().headAngle = 45.0f;
    model().lidPosition = 0.25f;
    // Each coordinate is clamped on its own to the corners of the area: x 12 becomes 10, y -7
    // becomes -6 and z 1 stays. The result goes to record entry 2, the listIndex of the model's
    // second microphone.
    model().commit();
    const UserValues v = rig.snapshot();
    EXPECT_EQ(v.mics[2].position, (std::vector<float>{10.0f, -6.0f, 1.0f}));
    EXPECT_EQ(v.headAngle, 45.0f);
    EXPECT_EQ(v.lidPosition, 0.25f);
    EXPECT_EQ(log.masks.size(), 1u);
    EXPECT_EQ(log.count(group::kAllButStatusFigures), 1);
    // The announcement reloads the model from what was written.
    EXPECT_EQ(model().mics[1].position, v.mics[2].position);
    EXPECT_FALSE(model().modified);
}

TEST_F(PlacementModelTest, AReleaseAfterAPresetLoadWritesNothingAndAnnouncesOnce) {
    // Loading a preset leaves the model marked as modified, so the next mouse release has a commit
    // to make although nothing was dragged.
    test::UIManagerWorld::makeLive(*rig.world.manager, *rig.world.world.processor.presets.getPreset(0));
    EXPECT_TRUE(model().modified);
    const UserValues before = rig.snapshot();
    test::AnnouncementLog log(rig.world.manager.get());
    // Drops the calls gathered so far, so that one made by the release would stand out.
    rig.world.world.processor.hostAutomation->calls.clear();
    rig.panel->topView().releaseAt(100, 100, test::kLeft);
    EXPECT_EQ(log.masks.size(), 1u);
    EXPECT_TRUE(test::samePlacement(rig.snapshot(), before));
    EXPECT_TRUE(rig.world.world.processor.hostAutomation->calls.empty());
    // The next release has nothing to commit.
    rig.panel->topView().releaseAt(100, 100, test::kLeft);
    EXPECT_EQ(log.masks.size(), 1u);
}

TEST_F(PlacementModelTest, ReloadsOnItsGroupsOnly) {
    rig.setMode(3, {0});
    struct Counter : SR2DPositionsClient {
        void positionsChanged() override { ++count; }
        int count = 0;
    } counter;
    // The model keeps a raw pointer to a local object and outlives it, since the rig belongs to
    // the fixture. The counter must therefore be taken out again before the test ends, and
    // pop_back finds it only while it is the last client.
    model().clients.push_back(&counter);
    for (int code : {92, 39, 36, 0, 66, 105}) {
        const int before = counter.count;
        rig.announce(code);
        // Exactly one more call is expected, so a code that reloaded the model twice would fail as
        // well.
        EXPECT_EQ(counter.count, before + 1) << code;
    }
    for (int code : {1, 40, 72, 83}) {
        const int before = counter.count;
        rig.announce(code);
        EXPECT_EQ(counter.count, before) << code;
    }
    model().clients.pop_back();
}

TEST_F(PlacementModelTest, OutlinesTheBoardThePathsLeaveFrom) {
    for (float size : {1.0f, 1.5f}) {
        {
            // The lock covers only the write and is released before the announcement; the
            // comparison below takes it again, because it reads the instrument data.
            const AupLock lock(rig.aup(), aup_level::kAll);
            rig.values().pianoSize = size;
        }
        rig.announce(36);
        const AupLock lock(rig.aup(), aup_level::kAll);
        const PParam& set = rig.world.manager->hub()->getParam(lock);
        // The expected outline comes from the same geometry function, so this checks that the
        // model passes on the right board and the current size, not the geometry itself. Size 1.5
        // catches a model that ignores the scaling.
        const RayBoardGeometry expected = rayBoardGeometry(firstBoardOrBuiltIn(*set.getInstrumentData()), size);
        EXPECT_EQ(model().board.length, expected.length);
        EXPECT_EQ(model().board.width, expected.width);
        EXPECT_EQ(model().board.boardHeight, expected.boardHeight);
    }
}

}  // namespace
}  // namespace qndl
