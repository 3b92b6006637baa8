// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/notices.h"
#include "tests/editor/editor_rig.h"

#include <gtest/gtest.h>

namespace qndl::test {
namespace {

// Exercises the undo ring through the editor rig, without a UI manager. A test edits the live
// values, asks for a snapshot or a reset with a delay, and passes time by calling tick, so no real
// clock is involved. SetUp resets with delay 0, which leaves one stored state before each test
// begins, and the expected counts include it.
class UndoRingTest : public ::testing::Test {
protected:
    void SetUp() override { rig.undo.scheduleReset(0); }

    // Changes the live values alone. Nothing enters the history until a snapshot or reset is
    // scheduled.
    void setVolume(float volume) {
        rig.edit([&](UserValues& v, PresetInfo&) { v.volume = volume; });
    }
    float volume() { return rig.edited().values.volume; }
    // One change and an immediate snapshot.
    void storeVolume(float volume) {
        setVolume(volume);
        rig.undo.scheduleSnapshot(0);
    }
    // Advances in steps of 10 ms, so ms should be a multiple of 10: 390 gives 39 ticks, while 395
    // would give 40 and pass 400 ms.
    void tickFor(int ms) {
        for (int t = 0; t < ms; t += 10) rig.undo.tick(10);
    }

    EditorRig rig;
};

TEST_F(UndoRingTest, QuickChangesMakeOneSnapshotHalfASecondAfterTheLast) {
    ASSERT_EQ(rig.undo.stateCount(), 1u);
    // Each request restarts the delay. The last one comes at 400 ms and the loop ends at 500, so
    // 390 ms more is 10 ms short of the half second.
    for (int i = 1; i <= 5; ++i) {
        setVolume(-1.0f * i);
        rig.undo.scheduleSnapshot(500);
        tickFor(100);
    }
    tickFor(390);
    EXPECT_EQ(rig.undo.stateCount(), 1u);
    tickFor(10);
    EXPECT_EQ(rig.undo.stateCount(), 2u);
    EXPECT_EQ(rig.undo.snapshot(rig.undo.current()).values.volume, -5.0f);
    // The snapshot is used up once taken, so more time adds no state.
    tickFor(1000);
    EXPECT_EQ(rig.undo.stateCount(), 2u);
}

TEST_F(UndoRingTest, TheRingKeepsTheLastHundredStates) {
    // With the state from SetUp this makes 150 states, of which the first 50 fall out. The oldest
    // one left is number 50, hence 99 undos and a volume of -5.
    for (int i = 1; i <= 149; ++i) storeVolume(-0.1f * i);
    EXPECT_EQ(rig.undo.stateCount(), 100u);
    int undos = 0;
    while (rig.undo.step(-1)) ++undos;
    EXPECT_EQ(undos, 99);
    EXPECT_FLOAT_EQ(volume(), -0.1f * 50);
    EXPECT_EQ(rig.undo.current(), rig.undo.first());
}

TEST_F(UndoRingTest, AChangeAfterUndoDropsTheRedoStates) {
    storeVolume(-1.0f);
    storeVolume(-2.0f);
    ASSERT_TRUE(rig.undo.step(-1));
    EXPECT_EQ(volume(), -1.0f);
    rig.undo.scheduleSnapshot(0);  // nothing differs: the redo state stays
    EXPECT_TRUE(rig.undo.canRedo());

    // The history was initial, -1, -2 with the position on -1. The new state replaces -2, which
    // leaves three.
    storeVolume(-3.0f);
    EXPECT_FALSE(rig.undo.canRedo());
    EXPECT_FALSE(rig.undo.step(1));
    EXPECT_EQ(volume(), -3.0f);
    EXPECT_EQ(rig.undo.stateCount(), 3u);
}

TEST_F(UndoRingTest, ADelayedResetLeavesTheRestoredStateAlone) {
    storeVolume(-1.0f);
    storeVolume(-2.0f);
    setVolume(-7.0f);  // the host's restored state, with a snapshot pending
    rig.undo.scheduleSnapshot(500);
    rig.undo.scheduleReset(200);
    tickFor(190);
    EXPECT_EQ(rig.undo.stateCount(), 3u);
    // Runs to 790 ms, past the reset at 200 and past the 500 at which the earlier snapshot was
    // due. That snapshot must not add a second state.
    tickFor(600);
    EXPECT_EQ(rig.undo.stateCount(), 1u);
    EXPECT_EQ(rig.undo.snapshot(rig.undo.current()).values.volume, -7.0f);
}

TEST_F(UndoRingTest, StepsPastTheEndsOrOfOtherSizesDoNothing) {
    storeVolume(-1.0f);
    // The position is on the newest of two states, so 1 has nothing to redo, and 0, 2 and -2 are
    // not single steps.
    for (int direction : {0, 2, -2, 1}) {
        EXPECT_FALSE(rig.undo.step(direction)) << direction;
        EXPECT_EQ(volume(), -1.0f) << direction;
    }
    ASSERT_TRUE(rig.undo.step(-1));
    EXPECT_FALSE(rig.undo.step(-1));
    EXPECT_EQ(rig.undo.current(), 0u);
}

TEST_F(UndoRingTest, InconsistentValuesAreNotStored) {
    storeVolume(-1.0f);
    // The count is compared with its value from before, since earlier code may already have
    // warned.
    const int warnings = warningCount();
    rig.edit([](UserValues& v, PresetInfo&) { v.diapason = 0.0f; });
    rig.undo.scheduleSnapshot(0);
    EXPECT_EQ(warningCount(), warnings + 1);
    EXPECT_EQ(rig.undo.stateCount(), 2u);
    // Going back and forward reloads the last stored state, which also replaces the bad diapason
    // in the live values.
    ASSERT_TRUE(rig.undo.step(-1));
    ASSERT_TRUE(rig.undo.step(1));
    EXPECT_EQ(volume(), -1.0f);
    EXPECT_GT(rig.edited().values.diapason, 1.0f);
}

TEST_F(UndoRingTest, ACounterOutsideTheHistoryIsFatal) {
    // The end counter lies just past the newest state, so it is the first one that must not be
    // read.
    EXPECT_DEATH(static_cast<void>(rig.undo.snapshot(rig.undo.end())), "undo_manager:20: failed assertion");
}

}  // namespace
}  // namespace qndl::test
