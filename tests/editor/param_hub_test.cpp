// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/editor/editor_rig.h"

#include <gtest/gtest.h>

#include <memory>

namespace qndl::test {
namespace {

using Names = std::vector<std::string>;

// Runs change notices from a sending link through the hub and checks who hears them, in which
// order and with which groups. The manager of a rig is itself a registered listener and heads the
// log, and a RecordingListener registers on construction when given a parent and leaves the hub
// when destroyed. Listeners write into the shared rig.log, so a test clears it between passes. The
// last tests cover links without a parent and registration errors that end the process.
TEST(ParamHub, ListenersHearInRegistrationOrderAndTheSenderCanBeSkipped) {
    EditorRig rig;
    RecordingListener a(&rig.manager, "A", rig.log);
    RecordingListener b(&rig.manager, "B", rig.log);
    rig.hub.addListener(&a);  // already registered: nothing changes
    EXPECT_EQ(rig.hub.listenerCount(), 3u);

    a.notifyParamGroupChanged(true, group::kAllButStatusFigures);
    EXPECT_EQ(rig.callOrder(), (Names{"manager", "B"}));
    rig.log.clear();
    a.notifyParamGroupChanged(false, group::kAllButStatusFigures);
    EXPECT_EQ(rig.callOrder(), (Names{"manager", "A", "B"}));

    {
        // C hangs under A instead of the manager, yet counts in the same hub: 3 + 1 = 4, and back
        // to 3 when the block ends.
        RecordingListener c(&a, "C", rig.log);
        EXPECT_EQ(rig.hub.listenerCount(), 4u);
    }
    EXPECT_EQ(rig.hub.listenerCount(), 3u);
}

TEST(ParamHub, ListenersAddedOrRemovedDuringAPass) {
    EditorRig rig;
    std::unique_ptr<RecordingListener> late;
    RecordingListener a(&rig.manager, "A", rig.log);
    auto closing = std::make_unique<RecordingListener>(&rig.manager, "closing", rig.log);
    // Changes the listener list while the hub is walking it. The guard keeps the second pass from
    // creating another "late", and a repeated reset does nothing.
    a.onParams = [&] {
        if (!late) late = std::make_unique<RecordingListener>(&rig.manager, "late", rig.log);
        closing.reset();  // a window that closes on the news
    };
    rig.manager.notifyParamGroupChanged(false, 0);
    // "closing" was registered after A and dies before its turn, so it must not be called; "late"
    // joins at the end and is still reached in the same pass.
    EXPECT_EQ(rig.callOrder(), (Names{"manager", "A", "late"}));
    EXPECT_EQ(rig.hub.listenerCount(), 3u);
    rig.log.clear();
    rig.manager.notifyParamGroupChanged(false, 0);
    EXPECT_EQ(rig.callOrder(), (Names{"manager", "A", "late"}));
}

class GroupCodeTest : public ::testing::TestWithParam<int> {};

TEST_P(GroupCodeTest, OneCodeMakesTheMask) {
    EditorRig rig;
    RecordingListener a(&rig.manager, "A", rig.log);
    a.notifyParamGroupChanged(false, GetParam());
    // The whole mask is compared, so a group set in addition to the requested one fails as well.
    ParamGroupMask expected;
    expected.setGroup(GetParam());
    // Without this count an empty log would pass the loop below unchecked.
    ASSERT_EQ(rig.log.size(), 2u);
    for (const HeardEntry& heard : rig.log) EXPECT_TRUE(heard.groups == expected) << heard.who;
}

INSTANTIATE_TEST_SUITE_P(Codes, GroupCodeTest, ::testing::Values(0, 79, 81, 88, 102, 105, 107));

TEST(ParamHub, MidiNewsSkipTheSenderOnlyWhenAskedAndKeyboardNewsReachEveryone) {
    EditorRig rig;
    RecordingListener a(&rig.manager, "A", rig.log);
    RecordingListener b(&rig.manager, "B", rig.log);
    const std::vector<TimedMidiMsg> events(2);

    // The flag has the opposite sense to that of notifyParamGroupChanged: here false leaves the
    // sender out and true includes it.
    rig.hub.notifyMidiEvents(&a, events, false);
    EXPECT_EQ(rig.callOrder(), (Names{"manager", "B"}));
    rig.log.clear();
    rig.hub.notifyMidiEvents(&a, events, true);
    EXPECT_EQ(rig.callOrder(), (Names{"manager", "A", "B"}));
    rig.log.clear();
    rig.hub.notifyKeyboardMidi(EngineEvent{});
    EXPECT_EQ(rig.callOrder(), (Names{"manager", "A", "B"}));
    for (const HeardEntry& heard : rig.log) EXPECT_EQ(heard.what, "keys");
    EXPECT_EQ(rig.library.loads, 0);  // MIDI news refresh nothing
}

TEST(ParamHub, InstrumentIsRefreshedBeforeAnyListenerRuns) {
    EditorRig rig;
    InstrumentData grand;
    InstrumentData upright;
    rig.library.instruments = {{"grand", &grand}, {"upright", &upright}};
    RecordingListener a(&rig.manager, "A", rig.log);
    const InstrumentData* seen = nullptr;
    // Reads the instrument inside the callback, because a read after the notice would not show
    // that the refresh came first.
    a.onParams = [&] {
        AupLock lock(rig.aup, aup_level::kValues);
        seen = rig.hub.getParam(lock).getInstrumentData();
    };

    // The load counts are running totals: the second step stays at 1 because the name is
    // unchanged, and the third reaches 2.
    const struct {
        const char* name;
        const char* label;
        const InstrumentData* expected;
        int loads;
    } steps[] = {
        {"grand", "", &grand, 1},
        {"grand", "another label", &grand, 1},  // the label is no part of the identity
        {"upright", "", &upright, 2},
    };
    for (const auto& step : steps) {
        rig.edit([&](UserValues& v, PresetInfo&) {
            v.instrument.name = step.name;
            v.instrument.label = step.label;
        });
        rig.manager.notifyParamGroupChanged(false, group::kAllButStatusFigures);
        EXPECT_EQ(seen, step.expected) << step.name;
        EXPECT_EQ(rig.library.loads, step.loads) << step.name;
    }
    AupLock lock(rig.aup, aup_level::kValues);
    PParam& param = rig.hub.getParam(lock);
    // Compares addresses: the hub's PParam must point at the processor's own records, not at
    // copies.
    EXPECT_EQ(param.getUserValues(), &rig.aup.userValues());
    EXPECT_EQ(param.getEngineSettings(), &rig.aup.engineSettings());
}

TEST(UILinkTree, LinksShareTheRootsHubAndALinkWithoutParentReachesNothing) {
    EditorRig rig;
    PanelLink panel(&rig.manager);
    PanelLink child(&panel);
    EXPECT_EQ(child.hub(), &rig.hub);
    EXPECT_EQ(rig.hub.listenerCount(), 3u);
    {
        PanelLink orphan(nullptr);
        EXPECT_EQ(orphan.hub(), nullptr);
        EXPECT_EQ(orphan.manager(), nullptr);
        orphan.notifyParamGroupChanged(false, 105);
    }
    EXPECT_EQ(rig.hub.listenerCount(), 3u);
    EXPECT_TRUE(rig.log.empty());
    // Takes out the child alone: the manager and the panel remain, hence 2.
    child.detachFromHub();
    EXPECT_EQ(rig.hub.listenerCount(), 2u);
}

// EXPECT_DEATH runs its block in a child process and matches the error output, so the assertion
// texts are part of the check. The first block removes a listener that was never added.
TEST(ParamHubDeathTest, RegistrationErrorsAreFatal) {
    EXPECT_DEATH(
        {
            UIParamHub hub;
            HeardLog log;
            RecordingListener stranger(nullptr, "stranger", log);
            hub.removeListener(&stranger);
        },
        "plugin/uipchli:30: failed assertion");
    // Here the hub is destroyed while a listener is still attached, since "left" outlives the
    // reset.
    EXPECT_DEATH(
        {
            auto hub = std::make_unique<UIParamHub>();
            HeardLog log;
            RecordingListener left(nullptr, "left", log);
            left.attachToHub(*hub);
            hub.reset();
        },
        "plugin/uipchli:54: failed assertion");
}

}  // namespace
}  // namespace qndl::test
