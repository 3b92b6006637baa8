// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_filter.h"

#include "midi_test_support.h"

#include <gtest/gtest.h>

#include <thread>

namespace qndl {
namespace {

using test::controller;
using test::mapping;
using test::noteOff;
using test::noteOn;
using test::RecordingAction;
using test::setOf;

// Sends hand-made messages through one instance's mapping filter and checks what reaches the
// recording engine, what waits for the message thread and what is dropped. A test registers
// actions, hands over a set with useSet, sends messages with handle and, for queued actions, calls
// runQueued. A note that matches a rule is used up by it, while an unmatched one can go on to the
// engine. Registering an action or taking a changed set rebuilds the rules and empties the queue,
// so both must come before the messages that a test wants to see run.
class MidiFilter : public testing::Test {
protected:
    MidiMappingSet builtIn(int which) {
        MidiMappingSet set;
        set.makeBuiltIn(which);
        return set;
    }
    // "NextPreset" and "PrevPreset" as recording, queued actions.
    void registerCommands() {
        // With onAudioThread left at false the filter queues these actions instead of running them
        // inside handle. It owns them from here on, so the calls are recorded in the fixture's own
        // vectors.
        m_.registerAction(std::make_unique<RecordingAction>("NextPreset", &next_));
        m_.registerAction(std::make_unique<RecordingAction>("PrevPreset", &prev_));
    }

    test::MidiInstance m_;
    std::vector<RecordingAction::Call> next_;
    std::vector<RecordingAction::Call> prev_;
};

TEST_F(MidiFilter, SustainThroughMinimalisticReachesTheEngineWithItsChannelAndOffset) {
    m_.handle(controller(64, 127, 3), 17);
    EXPECT_EQ(m_.engine.count, 0u);  // before the first synchronisation nothing is mapped

    m_.useSet(builtIn(MidiMappingSet::kMinimalisticSet));
    m_.handle(controller(64, 127, 3), 17);
    ASSERT_EQ(m_.engine.count, 1u);
    const EngineEvent& e = m_.engine.last();
    EXPECT_EQ(e.type, kEngineEventSustain);
    EXPECT_EQ(e.channel, 3);
    EXPECT_EQ(e.offset, 17);
    // The pedal's 127 is divided by 127, which gives 1.0, and the same value also lands in
    // parameter 1 of the record.
    EXPECT_FLOAT_EQ(e.value, 1.0f);
    EXPECT_FLOAT_EQ(m_.unitValue(1), 1.0f);

    // Unmapped controllers and an unmapped pitch bend never reach the engine.
    m_.useSet(MidiMappingSet());
    m_.handle(controller(64, 0, 3));
    m_.handle(MidiMsg(MidiMsg::PitchBend, 0, 0, 14, 0));
    EXPECT_EQ(m_.engine.count, 1u);
    m_.useSet(builtIn(MidiMappingSet::kMinimalisticSet));
    m_.handle(MidiMsg(MidiMsg::PitchBend, 0, 16383, 14, 0));
    EXPECT_EQ(m_.engine.last().type, kEngineEventPitchBend);
}

TEST_F(MidiFilter, AMappedNoteIsQueuedAndSilentWhileItsUnmappedNoteOffSounds) {
    registerCommands();
    // The pattern has type NoteOn, note 60 and any channel. The note off differs in type, so it
    // matches no rule.
    m_.useSet(setOf({mapping("Note 060 On", MidiMappingActionData::makeNamed("NextPreset"))}));
    m_.handle(noteOn(60, 100), 5);
    EXPECT_EQ(m_.engine.count, 0u);
    EXPECT_EQ(m_.filter.queuedCount(), 1u);
    m_.handle(noteOff(60), 9);
    ASSERT_EQ(m_.engine.count, 1u);
    EXPECT_EQ(m_.engine.last().type, kEngineEventNoteOff);
    EXPECT_EQ(m_.engine.last().note, 60);
    EXPECT_EQ(m_.engine.last().offset, 9);
    EXPECT_TRUE(next_.empty());  // queued actions wait for the message thread
    m_.runQueued();
    ASSERT_EQ(next_.size(), 1u);
    EXPECT_EQ(next_[0].offset, 0u);
    EXPECT_EQ(next_[0].message, noteOn(60, 100));
}

TEST_F(MidiFilter, TransposeAndChannelFilterApplyToUnmatchedNotesOnly) {
    registerCommands();
    // The set listens to channel 0 and transposes by 12: note 61 becomes 73, and 120 would become
    // 132 but is held at 127. A note on channel 255 passes the channel filter and arrives on
    // channel 0. The off and reset messages pass on channels 1, 2 and 5 too.
    m_.useSet(setOf({mapping("Note 060 On", MidiMappingActionData::makeNamed("NextPreset"))}, 0, 12));
    struct Case {
        MidiMsg message;
        int type;  // -1: nothing reaches the engine
        int note;
        int channel;
    } cases[] = {
        {noteOn(120, 64), kEngineEventNoteOn, 127, 0},
        {noteOn(61, 64), kEngineEventNoteOn, 73, 0},
        {noteOn(60, 64), -1, 0, 0},  // matched before the transpose
        {noteOn(61, 64, 1), -1, 0, 0},
        {noteOff(61, 1), -1, 0, 0},
        {MidiMsg(MidiMsg::NoteOn, 10, 64, 7, 255), kEngineEventNoteOn, 22, 0},
        {MidiMsg(MidiMsg::AllNotesOff, 0, 0, 0, 1), kEngineEventAllNotesOff, 0, 1},
        {MidiMsg(MidiMsg::AllSoundsOff, 0, 0, 0, 2), kEngineEventAllSoundsOff, 0, 2},
        {MidiMsg(MidiMsg::AllControllersOff, 0, 0, 0, 5), kEngineEventResetControllers, 0, 5},
        {MidiMsg(MidiMsg::NoteAftertouch, 61, 64, 7, 0), -1, 0, 0},
        {MidiMsg(MidiMsg::ProgramChange, 3, 0, 0, 0), -1, 0, 0},
    };
    for (const Case& c : cases) {
        m_.engine.clear();
        m_.handle(c.message, 3);
        SCOPED_TRACE(c.message.toString());
        if (c.type < 0) {
            EXPECT_EQ(m_.engine.count, 0u);
            continue;
        }
        ASSERT_EQ(m_.engine.count, 1u);
        EXPECT_EQ(m_.engine.last().type, c.type);
        EXPECT_EQ(m_.engine.last().note, c.note);
        EXPECT_EQ(m_.engine.last().channel, c.channel);
        EXPECT_EQ(m_.engine.last().offset, 3);
    }
}

TEST_F(MidiFilter, VelocitiesAndActionValuesAreNormalisedDifferently) {
    m_.useSet(setOf({mapping("Controller 7", MidiMappingActionData::makeSetParameter(ParamRef(6), 0, 1))}));
    // An unmatched note's velocity is divided by 128: 127 / 128 = 0.9921875, which a float holds
    // exactly, so EXPECT_EQ can compare it. Action values are divided by 127 and do reach 1.0.
    m_.handle(noteOn(60, 127));
    EXPECT_EQ(m_.engine.last().value, 0.9921875f);
    m_.handle(controller(7, 127));
    EXPECT_FLOAT_EQ(m_.unitValue(6), 1.0f);

    // The divisor is the largest value that fits the message's bits: 127 for 7 bits, 16383 for 14,
    // so a centred bend of 8192 gives slightly more than a half. With 0 bits the divisor would be
    // 0, hence the fixed 1.0. A width of 200 is beyond any integer shift and must give 0.
    struct Case {
        MidiMsg message;
        float normalised;
    } cases[] = {
        {controller(7, 127), 1.0f},
        {controller(7, 64), 64.0f / 127.0f},
        {MidiMsg(MidiMsg::PitchBend, 0, 8192, 14, 0), 8192.0f / 16383.0f},
        {MidiMsg(MidiMsg::ProgramChange, 5, 0, 0, 0), 1.0f},  // no value bits
        {MidiMsg(MidiMsg::Mmc, 1, 0, 0, 255), 1.0f},
        {MidiMsg(MidiMsg::Controller, 7, 5, 200, 0), 0.0f},  // absurd bits stay finite
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MidiMappingFilter::normalisedValue(c.message), c.normalised) << c.message.toString();
}

TEST_F(MidiFilter, OfOneHundredAndTwoQueuedMatchesTheFirst101RunInOrder) {
    registerCommands();
    m_.useSet(setOf({mapping("Controller 20", MidiMappingActionData::makeNamed("NextPreset"))}));
    // The queue takes 101 entries: values 0 to 100 go in, and value 101 finds it full.
    for (int i = 0; i < 102; ++i) m_.handle(controller(20, i % 128), static_cast<unsigned>(i));
    EXPECT_EQ(m_.engine.count, 0u);  // the lost one is used up too
    m_.runQueued();
    ASSERT_EQ(next_.size(), 101u);
    for (int i = 0; i < 101; ++i) {
        EXPECT_EQ(next_[static_cast<size_t>(i)].message.value, i);
        EXPECT_EQ(next_[static_cast<size_t>(i)].offset, 0u);
    }
    m_.runQueued();
    EXPECT_EQ(next_.size(), 101u);

    // While MIDI learn is active the queue is cleared instead.
    m_.handle(controller(20, 1));
    m_.filter.clearQueuedActions();
    m_.runQueued();
    EXPECT_EQ(next_.size(), 101u);
}

TEST_F(MidiFilter, AMessageMatchingTwoRulesFiresBothInTheSetsOrder) {
    std::vector<RecordingAction::Call> calls;
    m_.registerAction(std::make_unique<RecordingAction>("NextPreset", &calls));
    m_.registerAction(std::make_unique<RecordingAction>("PrevPreset", &calls));
    // The message is on channel 0, which the text calls Channel1, so it matches the rule for any
    // channel and the rule for that channel alone. A mapping whose action is not registered yields
    // no rule.
    m_.useSet(setOf({mapping("Controller 21", MidiMappingActionData::makeNamed("PrevPreset")),
                     mapping("Controller 21 / Channel1", MidiMappingActionData::makeNamed("NextPreset")),
                     mapping("Controller 21", MidiMappingActionData::makeNamed("MidiPlay"))}));
    EXPECT_EQ(m_.filter.ruleCount(), 2u);  // nothing is registered for MidiPlay
    m_.handle(controller(21, 3));
    EXPECT_EQ(m_.filter.queuedCount(), 2u);
}

TEST_F(MidiFilter, ARebuildOrANewRegistrationEmptiesTheQueue) {
    registerCommands();
    m_.useSet(setOf({mapping("Controller 22", MidiMappingActionData::makeNamed("NextPreset"))}));
    m_.handle(controller(22, 1));
    m_.useSet(setOf({mapping("Controller 23", MidiMappingActionData::makeNamed("PrevPreset"))}));
    EXPECT_EQ(m_.filter.queuedCount(), 0u);
    m_.runQueued();
    EXPECT_TRUE(next_.empty());
    EXPECT_TRUE(prev_.empty());

    // A replaced action: the rules follow the new one at once.
    m_.handle(controller(23, 1));
    std::vector<RecordingAction::Call> replacement;
    // A name already in use passes to the new action. The message with value 1, queued for the old
    // one, is lost, and only value 2 arrives.
    m_.registerAction(std::make_unique<RecordingAction>("PrevPreset", &replacement));
    EXPECT_EQ(m_.filter.queuedCount(), 0u);
    m_.handle(controller(23, 2));
    m_.runQueued();
    EXPECT_TRUE(prev_.empty());
    ASSERT_EQ(replacement.size(), 1u);
    EXPECT_EQ(replacement[0].message.value, 2);
}

// An action that, while a message is being handled, makes the next queued
// entries stale by replacing the rules.
class RebuildingAction : public IMidiMappingAction {
public:
    RebuildingAction(test::MidiInstance& m, int* runs) : IMidiMappingAction(false), m_(m), runs_(runs) {}
    const char* getName() const override { return "NextPreset"; }
    void execute(const MidiMsg&, const MidiMappingActionData&, float, unsigned) noexcept override {
        ++*runs_;
        // This enters the filter again from inside runQueuedActions, so the filter must allow
        // syncWithPreset while it is running an entry.
        m_.useSet(setOf({}));
    }

private:
    test::MidiInstance& m_;
    int* runs_;
};

TEST_F(MidiFilter, QueuedEntriesNeverOutliveTheirRules) {
    int runs = 0;
    m_.registerAction(std::make_unique<RebuildingAction>(m_, &runs));
    m_.useSet(setOf({mapping("Controller 24", MidiMappingActionData::makeNamed("NextPreset"))}));
    for (int i = 0; i < 3; ++i) m_.handle(controller(24, i));
    m_.runQueued();
    EXPECT_EQ(runs, 1);  // the first run replaced the rules: the rest is dropped
    EXPECT_EQ(m_.filter.ruleCount(), 0u);
}

// Runs, inside the filter's lock, a real-time message on another thread:
// the filter is busy there, and that thread must not wait.
class BusyProbe : public IMidiMappingAction {
public:
    // Passing true makes the filter run the action at once, within handleMidiMessage, instead of
    // queueing it.
    explicit BusyProbe(MidiMappingFilter& filter) : IMidiMappingAction(true), filter_(filter) {}
    const char* getName() const override { return "SetParameter"; }
    void execute(const MidiMsg&, const MidiMappingActionData&, float, unsigned) noexcept override {
        std::thread other([this] {
            ScopedThreadRole role(ThreadRole::kAudio);
            filter_.handleMidiMessage(noteOn(60, 100), 0);
        });
        // The join returns only if the other thread's call gives up at once. If it waited for the
        // lock, both threads would wait for each other and the test would hang.
        other.join();
    }

private:
    MidiMappingFilter& filter_;
};

TEST_F(MidiFilter, InRealTimeABusyFilterDropsAndCountsTheMessage) {
    m_.registerAction(std::make_unique<BusyProbe>(m_.filter));
    m_.useSet(setOf({mapping("Controller 7", MidiMappingActionData::makeSetParameter(ParamRef(6), 0, 1))}));
    m_.handle(controller(7, 1));
    // The drop is the note on from the second thread. The controller was used up by the probe, so
    // the engine gets nothing from either.
    EXPECT_EQ(m_.filter.busyDrops(), 1u);
    EXPECT_EQ(m_.engine.count, 0u);
}

TEST_F(MidiFilter, APresetSetWithoutItsDigestIsTakenWithoutTrippingTheComparison) {
    MidiMappingSet edited = builtIn(MidiMappingSet::kMinimalisticSet);
    edited.addMapping(mapping("Controller 30", MidiMappingActionData::makeNamed("Undo")), false);
    ASSERT_FALSE(edited.isDigestValid());
    m_.useSet(edited);
    EXPECT_TRUE(m_.filter.currentSet().isDigestValid());
    // The built-in set brings 5 mappings and the added one makes 6. Only 5 rules come of them, as
    // no action is registered for Undo.
    EXPECT_EQ(m_.filter.currentSet().size(), 6u);
    m_.useSet(edited);  // the same content again: nothing to rebuild
    EXPECT_EQ(m_.filter.ruleCount(), 5u);
}

}  // namespace
}  // namespace qndl
