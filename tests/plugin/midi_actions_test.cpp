// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/midi_actions.h"

#include "bas/thread_role.h"
#include "midi/midi_filter.h"
#include "tests/plugin/plugin_rig.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace qndl {
namespace {

// Exercises the path from a mapped controller to a user interface action. The fixture registers
// the actions with a MidiMappingFilter, giving one recorder as both preset loader and command
// sink. useMappings() puts a set into the record and syncs the filter with it, controller() feeds
// a message in the audio role, which only queues the action, and tick() runs the queue in the
// message role. The order of the recorder's log is therefore the order in which the actions ran.
class RecordingUi : public IPresetByNameLoader, public ICommandSink {
public:
    bool loadPresetByBankAndName(const std::string& bank, const std::string& name) override {
        log.push_back("load " + bank + "/" + name);
        // Just one preset is found; a request for another is logged all the same and reports
        // failure.
        return bank == "Jazz" && name == "Warm";
    }
    bool invokeCommand(int32_t commandId) override {
        log.push_back(std::to_string(commandId));
        return true;
    }
    std::vector<std::string> log;
};

class MidiActionsTest : public ::testing::Test {
protected:
    MidiActionsTest() {
        juce::MessageManager::getInstance();  // this thread is the message thread
        ScopedThreadRole role(ThreadRole::kMessage);
        registerMidiActions(filter, ui, ui);
    }

    void useMappings(const std::vector<MidiMapping>& mappings) {
        MidiMappingSet set;
        for (const MidiMapping& m : mappings) set.addMapping(m, false);
        {
            // The inner block gives the record's lock back before the filter syncs.
            AupLock hold(rig.record, aup_level::kLists);
            rig.record.mappingSet().assign(set);
        }
        ScopedThreadRole role(ThreadRole::kMessage);
        filter.syncWithPreset();
    }
    void controller(int number) {
        ScopedThreadRole role(ThreadRole::kAudio);
        filter.handleMidiMessage(MidiMsg(MidiMsg::Controller, number, 127, 7, 0), 3);
    }
    void tick() {
        ScopedThreadRole role(ThreadRole::kMessage);
        filter.runQueuedActions();
    }
    static MidiMapping on(int number, const MidiMappingActionData& action) {
        return MidiMapping(MidiMsg::fromString("Controller " + std::to_string(number)), action);
    }

    // Declared before the filter, which is constructed from its host.
    test::HostParamRig rig;
    MidiMappingFilter filter{rig.host};
    RecordingUi ui;
};

TEST_F(MidiActionsTest, CommandActionsCarryTheirIds) {
    std::vector<MidiMapping> mappings;
    for (size_t i = 0; i < kMidiCommandActions.size(); ++i) {
        // Action i gets controller 20 + i, so the nine actions answer to 20 through 28 and sending
        // them in turn queues them in table order.
        mappings.push_back(on(20 + static_cast<int>(i), MidiMappingActionData::makeNamed(kMidiCommandActions[i].name)));
    }
    useMappings(mappings);
    for (size_t i = 0; i < kMidiCommandActions.size(); ++i) controller(20 + static_cast<int>(i));
    // Queued: nothing runs until the timer's tick.
    EXPECT_TRUE(ui.log.empty());
    EXPECT_EQ(filter.queuedCount(), 9u);
    tick();
    const std::vector<std::string> want = {"13108", "13107", "13110", "13109", "13122",
                                           "13123", "13120", "13121", "13124"};
    EXPECT_EQ(ui.log, want);
}

// Covers what the queue keeps: controller 82 sent twice gives two undos, not one, and the failed
// load of "Nothing" does not stop what follows. "MidiPlay" on 83 has no registered action, so it
// leaves no log entry.
TEST_F(MidiActionsTest, LoadPresetTwoUndosAndUnknownActions) {
    useMappings({on(80, MidiMappingActionData::makeLoadPreset("Jazz", "Warm")),
                 on(81, MidiMappingActionData::makeLoadPreset("Jazz", "Nothing")),
                 on(82, MidiMappingActionData::makeNamed("Undo")),
                 on(83, MidiMappingActionData::makeNamed("MidiPlay"))});
    controller(80);
    controller(81);
    controller(82);
    controller(82);
    controller(83);
    tick();
    const std::vector<std::string> want = {"load Jazz/Warm", "load Jazz/Nothing", "13120", "13120"};
    EXPECT_EQ(ui.log, want);
}

TEST_F(MidiActionsTest, RunsAsTheMessageThreadOnly) {
    LoadPresetAction load(ui);
    ApplicationCommandAction undo(ui, 13120, "Undo");
    EXPECT_STREQ(load.getName(), "LoadPreset");
    EXPECT_STREQ(undo.getName(), "Undo");
    EXPECT_FALSE(load.runsOnAudioThread);
    EXPECT_FALSE(undo.runsOnAudioThread);
    // Both actions run when called directly on the test's own thread.
    EXPECT_TRUE(load.run(MidiMappingActionData::makeLoadPreset("Jazz", "Warm")));
    EXPECT_TRUE(undo.run());
    // The statement runs in a child process, so the abort on the foreign thread does not end the
    // test program; the second argument is matched against what the child prints to stderr.
    EXPECT_DEATH(std::thread([&] { (void)undo.run(); }).join(), "plugin/snjupl:99");
    EXPECT_DEATH(std::thread([&] { (void)load.run({}); }).join(), "plugin/snjupl:79");
}

}  // namespace
}  // namespace qndl
