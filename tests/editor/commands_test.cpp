// SPDX-License-Identifier: GPL-3.0-or-later
// The command table of the UI manager: what the command manager lists and
// describes, what each command does with and without an open editor, and
// the key mappings kept in the preferences.
#include "editor/ab_compare.h"
#include "editor/commands.h"
#include "editor/note_edit_pairs.h"
#include "editor/preset_filter.h"
#include "editor/undo_ring.h"
#include "editor/window_messages.h"
#include "tests/editor/editor_rig.h"
#include "tests/editor/ui_manager_rig.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// The open editor's message side: one line per window message it handles.
class MessageLog : public juce::MessageListener {
public:
    // The casts are tried in turn and a later match overwrites an earlier one, so a line carries
    // one kind. A message that is not a ShowWindowMsg still leaves a line, with mode -1, so a
    // stray message makes the comparison of the whole list fail rather than pass unnoticed.
    void handleMessage(const juce::Message& m) override {
        const auto* w = dynamic_cast<const ShowWindowMsg*>(&m);
        std::string kind = "other";
        if (dynamic_cast<const ShowPresetsManagerWindowMsg*>(&m)) kind = "presets";
        if (dynamic_cast<const ShowSoundRecordingWindowMsg*>(&m)) kind = "recording";
        if (dynamic_cast<const ShowFreezeFilterWindowMsg*>(&m)) kind = "freeze";
        if (dynamic_cast<const ShowKeyboardComponentMsg*>(&m)) kind = "keyboard";
        if (const auto* f = dynamic_cast<const ShowFineTuneWindowMsg*>(&m))
            kind = "note edit " + NoteEditParam::getKeyName(f->pair);
        if (const auto* o = dynamic_cast<const ShowOptionsDialogMsg*>(&m)) kind = "options " + o->page.toStdString();
        lines.push_back(kind + " " + std::to_string(w != nullptr ? w->mode : -1));
    }
    std::vector<std::string> lines;
};

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = world.start();
        test::UIManagerWorld::makeLive(*ui, preset("Concert Grand"));
    }
    const Preset& preset(const std::string& name) {
        const Preset* p = world.processor.presets.findPreset("", name, nullptr);
        EXPECT_NE(p, nullptr) << name;
        return *p;
    }
    // Returns a copy made while the lock is still held, so callers can compare the name after the
    // lock is gone.
    std::string liveName() {
        const AupLock lock(ui->aup(), aup_level::kValues);
        return ui->aup().presetInfo().name;
    }
    // Edits the live preset in place, under the kAll lock where reading takes kValues. It makes no
    // snapshot and announces nothing itself; the undo and A/B tests use the name as a visible mark
    // of which state is live.
    void rename(const std::string& name) {
        const AupLock lock(ui->aup(), aup_level::kAll);
        ui->aup().presetInfo().name = name;
    }
    // Declared before the manager so that it is destroyed after it: the manager is started from
    // this world and works on its processor.
    test::UIManagerWorld world;
    std::unique_ptr<SonavireUIManager> ui;
};

// The identifiers run from 13107 to 13125, nineteen in all. The five missing from the list are
// 13114, 13117, 13118, 13119 and 13124; they can still be described and invoked.
TEST_F(CommandsTest, TheManagerListsFourteenCommandsAndDescribesAllNineteen) {
    juce::Array<juce::CommandID> listed;
    ui->getAllCommands(listed);
    // Compared as a sequence, so the order counts too: 13125 stands between 13121 and 13122, not
    // at the end.
    const std::vector<int> expected{13107, 13108, 13109, 13110, 13111, 13112, 13113,
                                    13115, 13116, 13120, 13121, 13125, 13122, 13123};
    EXPECT_EQ(std::vector<int>(listed.begin(), listed.end()), expected);

    struct Case {
        int id;
        const char* name;
        const char* category;
        juce::KeyPress key;
        bool listed;
    };
    const int command = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
    // A sample of nine, six listed and three not, covering both categories and keys with and
    // without modifiers.
    const Case cases[] = {
        {13107, "Next preset", "Preset Management", juce::KeyPress('N'), true},
        {13109, "Next instrument", "Preset Management", juce::KeyPress('N', command, 0), true},
        {13112, "Save preset as..", "Preset Management", juce::KeyPress('T', command | shift, 0), true},
        {13113, "Preset manager", "Interface", juce::KeyPress('L'), true},
        {13114, "Microphones", "Interface", juce::KeyPress('O'), false},
        {13118, "Note Edit next", "Interface", juce::KeyPress('Z', juce::ModifierKeys::altModifier, 0), false},
        {13123, "A/B copy", "Preset Management", juce::KeyPress('='), true},
        {13124, "Randomize parameters", "Preset Management", juce::KeyPress('R'), false},
        {13125, "About", "Interface", juce::KeyPress('A', command | shift, 0), true},
    };
    juce::KeyPressMappingSet& keys = *ui->commandManager()->getKeyMappings();
    for (const Case& c : cases) {
        juce::ApplicationCommandInfo info(c.id);
        ui->getCommandInfo(c.id, info);
        EXPECT_EQ(info.shortName, c.name);
        EXPECT_EQ(info.categoryName, c.category) << c.name;
        EXPECT_EQ(info.flags, 0) << c.name;
        // Must stop the test here on a mismatch, because the next check reads element 0.
        ASSERT_EQ(info.defaultKeypresses.size(), 1) << c.name;
        EXPECT_EQ(info.defaultKeypresses[0], c.key) << c.name;
        // Comparing with c.listed checks both directions. For 13114 the description offers O as
        // its default key, yet the command manager has no such command and O does not lead to it
        // in the key mappings.
        EXPECT_EQ(ui->commandManager()->getCommandForID(c.id) != nullptr, c.listed) << c.name;
        EXPECT_EQ(keys.findCommandForKeyPress(c.key) == c.id, c.listed) << c.name;
    }
    // One past the last identifier: the description must be left as constructed, and invoking it
    // fails. 13106, one before the first, fails in the same way.
    juce::ApplicationCommandInfo untouched(13126);
    ui->getCommandInfo(13126, untouched);
    EXPECT_TRUE(untouched.shortName.isEmpty());
    EXPECT_FALSE(ui->invokeCommand(13126));
    EXPECT_FALSE(ui->invokeCommand(13106));

    // The command manager reaches listed commands only; MIDI-mapping actions
    // go through invokeCommand, which reaches all nineteen.
    EXPECT_TRUE(ui->commandManager()->invokeDirectly(13120, false));
    EXPECT_FALSE(ui->commandManager()->invokeDirectly(13124, false));
    EXPECT_TRUE(ui->invokeCommand(13124));
}

// Invoking a window command succeeds whether or not an editor is there to receive the message, so
// the return value says only that the command is known. What reached the editor has to be read
// from the log.
TEST_F(CommandsTest, WindowCommandsPostToAnOpenEditorAndAreDroppedWithoutOne) {
    for (int id : {13113, 13114, 13115, 13116, 13117, 13125}) EXPECT_TRUE(ui->invokeCommand(id)) << id;
    MessageLog editor;
    test::runPendingMessages();
    EXPECT_TRUE(editor.lines.empty());

    // Attached only after the first six messages have had their turn in the queue. Had any of them
    // been kept for a later editor, it would show up as an extra line below.
    ui->windowMessages().setEditor(&editor);
    for (int id : {13113, 13114, 13115, 13116, 13117, 13118, 13125}) EXPECT_TRUE(ui->invokeCommand(id)) << id;
    test::runPendingMessages();
    // The log is a local of this test while the manager belongs to the fixture and lives longer,
    // so the manager must let go of it before the test returns.
    ui->windowMessages().setEditor(nullptr);
    std::vector<NoteEditParam> pairs;
    getNoteEditParams(pairs);
    // One line per command, in the order invoked. 13118 differs from 13117 in two ways: it names
    // the second pair instead of the first, and it carries mode 0 instead of 2.
    const std::vector<std::string> expected{
        "presets 2", "recording 2", "freeze 2", "keyboard 2",
        "note edit " + NoteEditParam::getKeyName(pairs[0]) + " 2",
        "note edit " + NoteEditParam::getKeyName(pairs[1]) + " 0",
        "options About 0"};
    EXPECT_EQ(editor.lines, expected);
}

TEST_F(CommandsTest, NextAndPreviousStepThroughTheFilteredList) {
    EXPECT_TRUE(ui->invokeCommand(13107));
    EXPECT_EQ(liveName(), "Soft Hall");
    EXPECT_TRUE(ui->invokeCommand(13108));
    EXPECT_EQ(liveName(), "Concert Grand");
    EXPECT_TRUE(ui->invokeCommand(13109));  // the grand's two variants count as one instrument
    {
        // The inner block ends the lock before the next command runs, since that command changes
        // the live preset itself.
        const AupLock lock(ui->aup(), aup_level::kValues);
        EXPECT_NE(ui->aup().userValues().instrument.name, "grand") << ui->aup().presetInfo().name;
    }
    // Stepping back must land on the preset the test began with, not just on either variant of the
    // grand.
    EXPECT_TRUE(ui->invokeCommand(13110));
    EXPECT_EQ(liveName(), "Concert Grand");
}

TEST_F(CommandsTest, UndoAndRedoStepTheRingAndAnnounceEveryGroupButTheStatusFigures) {
    test::HeardLog log;
    test::RecordingListener window(ui.get(), "window", log);
    EXPECT_TRUE(ui->invokeCommand(13120));  // nothing earlier: unchanged, still announced
    EXPECT_EQ(liveName(), "Concert Grand");
    rename("Edited");
    // The rename went straight into the live preset, so the ring is asked for a snapshot before
    // the undo. The steps then run Concert Grand, Edited, back to Concert Grand, and forward to
    // Edited.
    ui->undo().scheduleSnapshot(0);
    EXPECT_TRUE(ui->invokeCommand(13120));
    EXPECT_EQ(liveName(), "Concert Grand");
    EXPECT_TRUE(ui->invokeCommand(13121));
    EXPECT_EQ(liveName(), "Edited");
    // Three commands, three entries: the undo that found nothing counts, while the rename and the
    // snapshot add none.
    ASSERT_EQ(log.size(), 3u);
    ParamGroupMask announced;
    announced.setGroup(group::kAllButStatusFigures);
    for (const test::HeardEntry& e : log) EXPECT_TRUE(e.groups == announced);
}

TEST_F(CommandsTest, ABSwitchTwiceRestoresAndCopyThenSwitchKeepsTheContent) {
    world.clock.advanceSeconds(PresetABCompare::kSettlingSeconds + 1.0);  // B no longer follows A
    rename("A");
    // Puts "A" into the side that is not showing, while the live preset goes on to become "B
    // side". The first switch swaps them and the second swaps them back.
    ui->abCompare()->storeCurrent();
    rename("B side");
    // Remembered rather than assumed, so the test holds whichever side is showing at the start.
    const bool showingB = ui->abCompare()->isShowingB();
    EXPECT_TRUE(ui->invokeCommand(13122));
    EXPECT_EQ(liveName(), "A");
    EXPECT_NE(ui->abCompare()->isShowingB(), showingB);
    EXPECT_TRUE(ui->invokeCommand(13122));
    EXPECT_EQ(liveName(), "B side");
    EXPECT_EQ(ui->abCompare()->isShowingB(), showingB);

    // The copy leaves the preset filter (and its list) as it was.
    PresetFilter* filter = ui->presetFilter();
    filter->nameFilter = "side";
    EXPECT_TRUE(ui->invokeCommand(13123));
    // The same pointer shows that the filter object was not replaced, and the same text below
    // shows that it was not reset either.
    EXPECT_EQ(ui->presetFilter(), filter);
    EXPECT_EQ(filter->nameFilter, "side");
    // After the copy both sides hold "B side", so switching changes nothing that can be heard or
    // seen and no group differs.
    EXPECT_TRUE(ui->invokeCommand(13122));
    EXPECT_EQ(liveName(), "B side");
    EXPECT_TRUE(ui->abCompare()->differenceGroups().isEmpty());
}

TEST_F(CommandsTest, KeyMappingsAreStoredAsDifferencesAndRestoredWhenValid) {
    ui->commandManager()->getKeyMappings()->addKeyPress(13107, juce::KeyPress('Q'));
    // Destroying the manager is what writes the mappings to the preferences, so this has to come
    // before they are read.
    ui.reset();
    Preferences* preferences = Preferences::acquire();
    const juce::String stored = preferences->getProperties().getValue(kKeyMappingsPreference);
    EXPECT_TRUE(stored.contains("KEYMAPPINGS"));
    EXPECT_FALSE(stored.contains("13108")) << "only the differences";

    // In turn: the real text, XML cut off in the middle, well-formed XML with the wrong root
    // element, and nothing at all. Only the first may bring Q back; with the other three the
    // default keys must survive, which L stands for.
    const juce::String texts[] = {stored, "<KEYMAPPINGS", "<OTHER/>", ""};
    for (const juce::String& text : texts) {
        preferences->getProperties().setValue(kKeyMappingsPreference, text);
        ui = world.start();
        ui->loadKeyMappings();
        const juce::KeyPressMappingSet& keys = *ui->commandManager()->getKeyMappings();
        EXPECT_EQ(keys.findCommandForKeyPress(juce::KeyPress('Q')) == 13107, text == stored) << text;
        EXPECT_EQ(keys.findCommandForKeyPress(juce::KeyPress('L')), 13113) << text;
        // Destroyed before the next round sets its text. Since a dying manager stores its own
        // mappings, a later reset would overwrite the text under test.
        ui.reset();
    }
    preferences->release();
}

}  // namespace
}  // namespace qndl
