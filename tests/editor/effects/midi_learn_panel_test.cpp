// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI-learn panel over the editor's mapping set: which events each
// action learns, the one mapping left linking event and action, the title
// and hint texts, the MIDI-learn flag and the two ticks, and the ways it
// closes.
#include "editor/effects/midi_learn_panel.h"
#include "editor/ui_manager.h"
#include "midi/mapping_set.h"
#include "params/sync/all_user_params_record.h"
#include "tests/editor/editor_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Opens the MIDI-learn panel through a posted message, hands it batches of MIDI events, and reads
// back the mapping set that results. Each test starts with an empty set, and access to the set is
// made under the AUP lock. The panel is looked up anew after each opening, since a new request
// replaces the old panel, while a safe pointer tells when the latest one has been deleted. Events
// and timer ticks are passed in by direct calls, so the tests need neither a MIDI device nor
// waiting time. The two actions here are the parameter and the preset that the tests share.
const MidiMappingActionData kReverbWeight = MidiMappingActionData::makeSetParameter(ParamRef(70), 0.0f, 1.0f);
const MidiMappingActionData kWarmPreset = MidiMappingActionData::makeLoadPreset("Jazz", "Warm");

// The default is a definite channel, so that a mapping stored for any channel differs from the
// event that was fed. Note that the constructor takes the channel last, after value and bits.
MidiMsg event(int type, int number, int channel = 3, int value = 64, int bits = 7) {
    return MidiMsg(type, number, value, bits, channel);
}

// Works on a copy, so the caller's message keeps its channel and can still be fed to the panel.
MidiMsg anyChannel(MidiMsg m) {
    m.channel = MidiMsg::kAnyChannel;
    return m;
}

class MidiLearnPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(world.openEditor(), nullptr);
        const AupLock lock(world.aup(), 15);
        // The helpers below cast the set to MidiMappingSet, so it has to be of this type.
        world.aup().mappingSet().reset(std::make_unique<MidiMappingSet>());
    }
    // As a requester opens it: a message to the editor, which replaces the
    // panel it shows.
    MidiLearnComponent* open(const MidiMappingActionData& action) {
        world.manager->postMidiLearnMessage(action);
        test::runPendingMessages();
        // Cleared before the search, so that a failed opening cannot leave the pointer to an
        // earlier panel.
        panel = nullptr;
        if (juce::Component* holder = world.editor->registry().findComponent("midi_learn"))
            for (juce::Component* child : holder->getChildren())
                if (auto* p = dynamic_cast<MidiLearnComponent*>(child)) panel = p;
        EXPECT_NE(panel, nullptr);
        // Follows the newest panel only; a test that wants to know about an older one must ask
        // before it opens the next.
        watch = SafeComponentPtr(panel);
        return panel;
    }
    // Emptying the registry's slot deletes the panel at once, without a run of the message queue.
    void deletePanel() { world.editor->registry().setComponent("midi_learn", nullptr); }
    // Hands over all events as one batch, and the limits of a batch matter: {20, 21} in one batch
    // learns controller 21, while 20 followed by 30 in a second batch stays with 20.
    void feed(std::vector<MidiMsg> batch) {
        std::vector<TimedMidiMsg> timed;
        for (const MidiMsg& m : batch) timed.push_back({m, 0.0});
        panel->midiEventsReceived(timed);
    }
    std::vector<MidiMapping> mappings() {
        // The lock is held until the returned copy is complete, so the caller can compare it
        // without a lock.
        const AupLock lock(world.aup(), 15);
        return dynamic_cast<const MidiMappingSet*>(world.aup().mappingSet().get())->mappings();
    }
    void addMapping(const MidiMsg& m, const MidiMappingActionData& action) {
        const AupLock lock(world.aup(), 15);
        auto* set = dynamic_cast<MidiMappingSet*>(world.aup().mappingSet().get());
        set->addMapping(MidiMapping(m, action), false);
        // Sorting and the digest follow the insertion under the same lock, so another holder of
        // the lock does not meet a half-updated set.
        set->sortAndUpdateDigest();
    }
    bool learning() const { return world.manager->isMidiLearnActive(); }

    test::EditorWorld world;
    MidiLearnComponent* panel = nullptr;
    SafeComponentPtr watch;
};

TEST_F(MidiLearnPanelTest, EachActionLearnsItsKindsOfEventOnEveryChannel) {
    // The learned event is read only when the row learns; the waiting row leaves it at its
    // default.
    struct Row {
        const char* what;
        MidiMappingActionData action;
        std::vector<MidiMsg> batch;
        bool learns;
        MidiMsg learned;
    };
    const MidiMsg cc20 = event(MidiMsg::Controller, 20), cc21 = event(MidiMsg::Controller, 21);
    const MidiMsg note = event(MidiMsg::NoteOn, 61, 2), program = event(MidiMsg::ProgramChange, 5);
    const MidiMsg mmc = event(MidiMsg::Mmc, 1), nrpn = event(MidiMsg::Nrpn, 300, 1, 9000, 14);
    const MidiMsg bend = event(MidiMsg::PitchBend, 0, 0, 8192, 14);
    const std::vector<Row> rows = {
        {"a parameter skips notes, programs and MMC", kReverbWeight, {note, program, mmc, cc20}, true, cc20},
        {"a parameter learns an NRPN", kReverbWeight, {nrpn}, true, nrpn},
        {"a parameter learns the pitch bend", kReverbWeight, {bend}, true, bend},
        {"a parameter waits past other kinds",
         kReverbWeight,
         {note, event(MidiMsg::NoteOff, 61), event(MidiMsg::Aftertouch, 0), event(MidiMsg::Rpn, 0)},
         false,
         {}},
        {"a preset learns a note", kWarmPreset, {note}, true, note},
        {"a command learns a program change", MidiMappingActionData::makeNamed("Compare"), {program}, true, program},
        {"of two controllers the second", kReverbWeight, {cc20, cc21}, true, cc21},
    };
    for (const Row& row : rows) {
        {
            // Without a fresh set the mapping of the row before would be counted in the size
            // check. The inner scope releases the lock before the panel opens.
            const AupLock lock(world.aup(), 15);
            world.aup().mappingSet().reset(std::make_unique<MidiMappingSet>());
        }
        open(row.action);
        feed(row.batch);
        EXPECT_EQ(panel->isAssigned(), row.learns) << row.what;
        const std::vector<MidiMapping> now = mappings();
        ASSERT_EQ(now.size(), row.learns ? 1u : 0u) << row.what;
        if (row.learns) {
            // The events are fed on definite channels, such as 3 for the controllers, yet the
            // mapping is stored for any channel.
            EXPECT_EQ(now[0].event, anyChannel(row.learned)) << row.what;
            EXPECT_EQ(now[0].action.name, row.action.name) << row.what;
            EXPECT_EQ(panel->hintLabel().getText(), "Assigned to " + juce::String(anyChannel(row.learned).toString()));
            EXPECT_FALSE(panel->hintLabel().getText().containsIgnoreCase("channel")) << row.what;
        }
    }
}

TEST_F(MidiLearnPanelTest, ExactlyOneMappingLinksTheEventAndTheAction) {
    const MidiMsg cc20 = event(MidiMsg::Controller, 20), cc7 = event(MidiMsg::Controller, 7);
    // Three mappings before: 20 to Warm, 7 to the parameter, 9 to Warm. Learning 20 for the
    // parameter removes the first two and adds one, so two remain: 9 to Warm, and 20 to the
    // parameter.
    addMapping(anyChannel(cc20), kWarmPreset);
    addMapping(anyChannel(cc7), kReverbWeight);
    addMapping(anyChannel(event(MidiMsg::Controller, 9)), kWarmPreset);
    open(kReverbWeight);
    feed({cc20});
    // The panel is already assigned, so this event must not replace controller 20.
    feed({event(MidiMsg::Controller, 30)});
    const std::vector<MidiMapping> now = mappings();
    ASSERT_EQ(now.size(), 2u);
    int linking = 0;
    for (const MidiMapping& m : now) {
        if (m.event == anyChannel(cc20)) {
            EXPECT_EQ(m.action.name, "SetParameter");
            EXPECT_EQ(m.action.param, ParamRef(70));
            ++linking;
        }
        EXPECT_NE(m.event, anyChannel(cc7)) << "the action's old event is gone";
    }
    EXPECT_EQ(linking, 1) << "later batches change nothing";
}

TEST_F(MidiLearnPanelTest, TitlesFlagAndTicks) {
    open(kReverbWeight);
    EXPECT_EQ(panel->getWidth(), 280);
    EXPECT_EQ(panel->getHeight(), 110);
    // The parameter's name depends on the theme, so the expected title is built from the current
    // one.
    EXPECT_EQ(panel->titleLabel().getText(),
              "MIDI Learn: " + juce::String(ParamRef(70).getFamilyDisplayName(
                                   world.manager->layout()->getCurrentThemeName().toStdString())));
    EXPECT_EQ(panel->hintLabel().getText(), "Move the midi controller that you want to assign...");
    EXPECT_TRUE(learning());
    deletePanel();
    EXPECT_TRUE(watch.isDeleted());
    EXPECT_FALSE(learning()) << "deleting the panel clears the flag";

    EXPECT_EQ(open(kWarmPreset)->titleLabel().getText(), "MIDI Learn: Warm");
    EXPECT_TRUE(learning()) << "a new panel replaces the old one, flag kept";
    // This request arrives while the preset's panel is still open. The removal of the old panel
    // must not leave the flag cleared, which the check after the next feed shows. The title has
    // the command's display text and not its name, Compare.
    EXPECT_EQ(open(MidiMappingActionData::makeNamed("Compare"))->titleLabel().getText(), "MIDI Learn: A/B switch");

    feed({event(MidiMsg::Controller, 20)});
    EXPECT_TRUE(learning());
    // The ticks are called by hand: the first ends the learning mode but leaves the assigned text
    // on view, the second hides the panel.
    panel->timerCallback();
    EXPECT_FALSE(learning()) << "the first tick";
    EXPECT_TRUE(panel->isVisible());
    panel->timerCallback();
    EXPECT_FALSE(panel->isVisible()) << "the second tick closes";
    // Closing hides the panel at once, but its deletion waits for the message queue.
    test::runPendingMessages();
    EXPECT_TRUE(watch.isDeleted());
}

TEST_F(MidiLearnPanelTest, AClickOrEscapeClosesWithoutChangingTheSet) {
    addMapping(anyChannel(event(MidiMsg::Controller, 7)), kReverbWeight);
    const auto before = mappings();
    // Way 0 is a mouse click, 1 is Escape and 2 is Shift+Escape.
    for (int way = 0; way < 3; ++way) {
        open(kReverbWeight);
        // Another key is refused and leaves the panel open for the closing step that follows.
        EXPECT_FALSE(panel->keyPressed(juce::KeyPress('a')));
        if (way == 0)
            panel->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {},
                                              0.0f, 0.0f, 0.0f, 0.0f, 0.0f, panel, panel, juce::Time::getCurrentTime(),
                                              {5.0f, 5.0f}, juce::Time::getCurrentTime(), 1, false));
        else
            EXPECT_TRUE(panel->keyPressed(juce::KeyPress(
                juce::KeyPress::escapeKey, way == 2 ? juce::ModifierKeys::shiftModifier : 0, 0)));
        EXPECT_FALSE(panel->isVisible()) << way;
        test::runPendingMessages();
        // The plain pointer is stale from here on, so only the safe one is asked.
        EXPECT_TRUE(watch.isDeleted()) << way;
        EXPECT_FALSE(learning()) << way;
        EXPECT_EQ(mappings().size(), before.size());
    }
}

}  // namespace
}  // namespace qndl
