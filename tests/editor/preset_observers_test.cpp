// SPDX-License-Identifier: GPL-3.0-or-later
// The change tracker and the A/B compare, the two observers of the edited
// preset.
#include "editor/ab_compare.h"
#include "editor/preset_change_tracker.h"
#include "tests/editor/editor_rig.h"
#include "tests/support/manual_clock.h"

#include "tests/support/group_leaves.h"

#include <gtest/gtest.h>

#include <memory>

namespace qndl::test {
namespace {

using Edit = std::function<void(UserValues&, PresetInfo&)>;

// A listener that tallies emissions and can run a hook inside the emission. The hook lets a test
// look at the edited preset at the very moment an observer announces a change.
class SignalCounter : public sigslot::HasSlots {
public:
    void heard() {
        ++count;
        // An unset hook must be skipped, because calling an empty std::function throws.
        if (onHeard) onHeard();
    }
    int count = 0;
    std::function<void()> onHeard;
};

// The edited preset starts as the library's "Mine/Warm".
class ObserverTest : public ::testing::Test {
protected:
    // Library and edited preset are made equal here, in the base constructor, which runs before a
    // derived fixture builds its observer. The observer therefore starts from a state without
    // differences, with volume -4 on both sides.
    ObserverTest() {
        Preset warm;
        warm.info.bank = "Mine";
        warm.info.name = "Warm";
        warm.values.volume = -4.0f;
        rig.library.presets.push_back(warm);
        rig.edit([&](UserValues& v, PresetInfo& i) {
            v = warm.values;
            i = warm.info;
        });
    }
    // Changes the edited preset as an editor does: then announces 105.
    void change(const Edit& edit) {
        rig.edit(edit);
        // The edit has to be finished before this call, since the observers look at the preset
        // again when they are notified.
        rig.manager.notifyParamGroupChanged(false, group::kAllButStatusFigures);
    }

    ManualClock clock;
    EditorRig rig;
    SignalCounter counter;
};

class TrackerTest : public ObserverTest {
protected:
    // The tracker is already constructed when the counter is connected, so the counts cover only
    // what happens after set-up.
    TrackerTest() { tracker.changed.connect(&counter, &SignalCounter::heard); }
    PresetChangeTracker tracker{&rig.manager};
};

TEST_F(TrackerTest, AnUnchangedLibraryPresetIsInTheLibraryAndUnmodified) {
    EXPECT_TRUE(tracker.inLibrary());
    EXPECT_TRUE(tracker.changedGroups().isEmpty());
    EXPECT_TRUE(tracker.reportedGroups().isEmpty());
}

// One edit and its expected outcome. The two sets hold leaf group numbers: all that differs from
// the library preset, and the part of it that is reported.
struct TrackedCase {
    const char* name;
    Edit edit;
    std::set<int> changed;
    std::set<int> reported;
    int signals;
};

// Adds only the parameter interface, because the fixture already derives from testing::Test and a
// second copy of that base would be ambiguous.
class TrackedChangeTest : public TrackerTest, public ::testing::WithParamInterface<TrackedCase> {};

TEST_P(TrackedChangeTest, ChangesAreReportedByGroup) {
    change(GetParam().edit);
    EXPECT_EQ(leavesOf(tracker.changedGroups()), GetParam().changed);
    EXPECT_EQ(leavesOf(tracker.reportedGroups()), GetParam().reported);
    EXPECT_EQ(counter.count, GetParam().signals);
    EXPECT_TRUE(tracker.inLibrary());
}

// The rows show three outcomes. Control notes count as no change at all, strike point, mute and
// wah pedal differ and signal without being reported, and volume and comment are also reported.
INSTANTIATE_TEST_SUITE_P(
    Groups, TrackedChangeTest,
    ::testing::Values(
        TrackedCase{"control_notes", [](UserValues& v, PresetInfo&) { v.controlNotes.push_back(60.0f); }, {}, {}, 0},
        TrackedCase{"strike_point", [](UserValues& v, PresetInfo&) { v.strikePoint = 0.2f; }, {23}, {}, 1},
        TrackedCase{"mute", [](UserValues& v, PresetInfo&) { v.mute += 0.5f; }, {46}, {}, 1},
        TrackedCase{"wah_pedal", [](UserValues& v, PresetInfo&) { v.wahPedal += 0.5f; }, {58}, {}, 1},
        TrackedCase{"volume", [](UserValues& v, PresetInfo&) { v.volume = -1.0f; }, {40}, {40}, 1},
        TrackedCase{"comment", [](UserValues&, PresetInfo& i) { i.comment = "brighter"; }, {80}, {80}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Library membership goes by name: once renamed, the preset has no counterpart to compare with, so
// the changed groups are empty although the signal fires.
TEST_F(TrackerTest, ARenamedPresetLeavesTheLibraryAndLibraryRefreshesAreFollowed) {
    change([](UserValues&, PresetInfo& i) { i.name = "Warm 2"; });
    EXPECT_FALSE(tracker.inLibrary());
    EXPECT_EQ(counter.count, 1);
    EXPECT_TRUE(tracker.changedGroups().isEmpty());

    Preset renamed = rig.library.presets[0];
    renamed.info.name = "Warm 2";
    // The edited preset still has volume -4, so 0 here makes group 40 the single difference once
    // the names match.
    renamed.values.volume = 0.0f;
    rig.library.presets.push_back(renamed);
    rig.library.lists.emit();  // the library saw the new file
    EXPECT_TRUE(tracker.inLibrary());
    EXPECT_EQ(leavesOf(tracker.reportedGroups()), std::set<int>{40});
    EXPECT_EQ(counter.count, 2);
}

TEST_F(TrackerTest, ASlotMayLockTheEditedRecordAgain) {
    float seen = 0.0f;
    counter.onHeard = [&] {
        AupLock again(rig.aup, aup_level::kAll);  // recursive: no deadlock
        seen = rig.aup.userValues().volume;
    };
    // The hook's starting value is 0, so reading -2 shows both that it ran and that the new volume
    // was in place by then.
    change([](UserValues& v, PresetInfo&) { v.volume = -2.0f; });
    EXPECT_EQ(seen, -2.0f);
    EXPECT_EQ(rig.aup.lockCount(0), 0);
}

class ABTest : public ObserverTest {
protected:
    ABTest() {
        // The compare is built at clock time 1.0, which has to happen in the constructor body.
        // That is why it is held by pointer: a plain member would be built before the clock moves.
        clock.advanceSeconds(1.0);
        ab = std::make_unique<PresetABCompare>(&rig.manager);
        ab->changed.connect(&counter, &SignalCounter::heard);
    }
    std::unique_ptr<PresetABCompare> ab;
};

struct SettlingCase {
    double editorOpenedAt;  // 0: never opened
    double now;             // seconds after construction
    bool follows;
};

class SettlingTest : public ABTest, public ::testing::WithParamInterface<SettlingCase> {};

TEST_P(SettlingTest, BFollowsAUntilTheSettlingTimeEnds) {
    // The case counts from construction, while the compare takes clock time, hence the added 1.0.
    if (GetParam().editorOpenedAt > 0.0) ab->setEditorOpenedAt(1.0 + GetParam().editorOpenedAt);
    clock.advanceSeconds(GetParam().now);
    change([](UserValues& v, PresetInfo&) { v.volume = -9.0f; });
    if (GetParam().follows) {
        // While settling, B takes over the edit, so nothing differs and nothing is signalled.
        // Afterwards B keeps -4 and the same edit shows up as group 40.
        EXPECT_TRUE(ab->differenceGroups().isEmpty());
        EXPECT_EQ(ab->presetB().values.volume, -9.0f);
        EXPECT_EQ(counter.count, 0);
    } else {
        EXPECT_EQ(leavesOf(ab->differenceGroups()), std::set<int>{40});
        EXPECT_EQ(ab->presetB().values.volume, -4.0f);
        EXPECT_EQ(counter.count, 1);
    }
}

// Settling ends 10 seconds after construction or 1 second after the editor opens, whichever comes
// first, and the end itself no longer follows. Opened at 9.5, the editor alone would allow until
// 10.5, but the 10 second limit cuts it off.
INSTANTIATE_TEST_SUITE_P(Times, SettlingTest,
                         ::testing::Values(SettlingCase{0.0, 9.9, true}, SettlingCase{0.0, 10.0, false},
                                           SettlingCase{2.0, 2.9, true}, SettlingCase{2.0, 3.0, false},
                                           SettlingCase{9.5, 10.0, false}));

TEST_F(ABTest, AfterSettlingEveryGroupButTheFastFiguresCounts) {
    clock.advanceSeconds(10.0);
    change([](UserValues& v, PresetInfo&) { v.controlNotes.push_back(60.0f); });
    // Control notes, which the tracker ignores, do count in this comparison.
    EXPECT_EQ(leavesOf(ab->differenceGroups()), std::set<int>{69});
    change([](UserValues& v, PresetInfo&) { v.controlNotes.push_back(61.0f); });
    EXPECT_EQ(counter.count, 1);  // the description did not change
    ab->storeCurrent();
    EXPECT_TRUE(ab->differenceGroups().isEmpty());
    EXPECT_EQ(counter.count, 2);
}

TEST_F(ABTest, TwoSwapsRestoreBothPresetsAndAnnounceTwice) {
    clock.advanceSeconds(10.0);
    change([](UserValues& v, PresetInfo&) { v.volume = -1.0f; });
    // Clearing the log and the counter after the edit leaves only the two swaps to be measured.
    rig.log.clear();
    counter.count = 0;
    RecordingListener window(&rig.manager, "window", rig.log);

    ab->swap();
    EXPECT_TRUE(ab->isShowingB());
    // Before the swap the edited preset has -1 and B has -4; each swap exchanges the two, so the
    // second brings back the starting state.
    EXPECT_EQ(rig.edited().values.volume, -4.0f);
    EXPECT_EQ(ab->presetB().values.volume, -1.0f);
    ab->swap();
    EXPECT_FALSE(ab->isShowingB());
    EXPECT_EQ(rig.edited().values.volume, -1.0f);
    EXPECT_EQ(ab->presetB().values.volume, -4.0f);

    ParamGroupMask announced;
    announced.setGroup(group::kAllButStatusFigures);
    int heardByWindow = 0;
    for (const HeardEntry& heard : rig.log)
        if (heard.who == "window") {
            ++heardByWindow;
            EXPECT_TRUE(heard.groups == announced);
        }
    EXPECT_EQ(heardByWindow, 2);
    // The differing group is 40 before and after each swap, yet a swap still has to signal. Only a
    // lower bound is checked.
    EXPECT_GE(counter.count, 2);
    EXPECT_EQ(leavesOf(ab->differenceGroups()), std::set<int>{40});
    EXPECT_EQ(rig.aup.lockCount(0), 0);
}

TEST_F(ABTest, TheLibraryVersionOrTheEditedPresetBecomesB) {
    clock.advanceSeconds(10.0);
    change([](UserValues& v, PresetInfo&) { v.volume = -1.0f; });
    ab->storeLibraryVersion();
    EXPECT_EQ(ab->presetB().values.volume, -4.0f);
    // With no library preset of this name, storing the library version falls back to the edited
    // preset itself, which leaves no difference.
    change([](UserValues&, PresetInfo& i) { i.name = "Elsewhere"; });
    ab->storeLibraryVersion();
    EXPECT_EQ(ab->presetB().info.name, "Elsewhere");
    EXPECT_TRUE(ab->differenceGroups().isEmpty());
}

}  // namespace
}  // namespace qndl::test
