// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI page over the UI manager world and the project's layout: the
// set menu and what its items do, the " (unsaved!)" mark, saving, the
// channel and transpose buttons, Insert and Delete.
#include "editor/options/midi_mapping_row.h"
#include "editor/options/options_midi_page.h"
#include "midi/mapping_store.h"
#include "tests/editor/editor_world.h"
#include "tests/editor/options/heard_announcements.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Works the page's buttons with menu and text answers queued in advance, and checks the result in
// three places: the button texts, the recorded menus and questions, and the mapping set held by
// the processor side. An answer must be queued before its click, because the click is handled when
// the pending messages run. With deferMenus set, menus hold their answers until answerMenu() is
// called, which lets a test destroy the page in between. Shared mapping and preset data is read
// under its lock.
class MidiPageTest : public ::testing::Test {
protected:
    MidiPageTest() {
        // The set is chosen before the page exists, so the page starts with an unedited, known
        // set.
        world.world.processor.selection->selectSetByName("Minimalistic");
        page = std::make_unique<MidiPanel>(world.manager.get());
    }

    // Returns a copy taken under the lists lock, so a test can examine it without holding the
    // lock. The copy does not follow later edits; call this again after each one.
    MidiMappingSet editorSet() {
        const AupLock lock(world.aup(), aup_level::kLists);
        return *dynamic_cast<const MidiMappingSet*>(world.aup().mappingSet().get());
    }
    std::string setText() { return page->setMenuButton().getButtonText().toStdString(); }
    // Clicks the button with the next menu answer queued.
    void choose(juce::Button& button, int answer) {
        world.boxes.menuAnswers.push_back(answer);
        button.triggerClick();
        test::runPendingMessages();
    }
    void click(juce::Button& button) {
        button.triggerClick();
        test::runPendingMessages();
    }
    // Searches the menu shown last, so the set menu must have been opened just before. Gives -1
    // when no item has the name.
    int setMenuId(const std::string& name) {
        for (const test::RecordedMenuItem& item : world.boxes.menus.back().items)
            if (item.text == name) return item.id;
        return -1;
    }

    test::EditorWorld world;
    std::unique_ptr<MidiPanel> page;
};

TEST_F(MidiPageTest, SetMenuListsTheStoredSetsThenItsCommands) {
    choose(page->setMenuButton(), 0);
    const test::RecordedMenu& menu = world.boxes.menus.back();
    MidiMappingsManager& store = world.world.processor.mappings;
    // One item per stored set and five commands after them.
    ASSERT_EQ(menu.items.size(), store.size() + 5);
    for (unsigned i = 0; i < store.size(); ++i) {
        // Set items are numbered from 100 by their place in the store: the third set has id 102.
        EXPECT_EQ(menu.items[i].id, 100 + static_cast<int>(i));
        EXPECT_EQ(menu.items[i].text, store.getSetName(i));
        EXPECT_EQ(menu.items[i].ticked, store.getSetName(i) == "Minimalistic");
    }
    const std::vector<int> ids = menu.ids();
    const std::vector<int> tail(ids.end() - 5, ids.end());
    // The ids are in menu order, not in number order: the command with id 1 closes the menu.
    EXPECT_EQ(tail, (std::vector<int>{2, 3, 4, 5, 1}));
    // The fourth of the five commands, which is the one with id 5.
    EXPECT_EQ(menu.items[store.size() + 3].text, "Attach to current preset");
}

TEST_F(MidiPageTest, EditsMarkTheSetUnsavedUntilTheStoredSetIsChosenAgain) {
    EXPECT_EQ(setText(), "Minimalistic");
    choose(page->channelButton(), 1);
    EXPECT_EQ(page->channelButton().getButtonText(), "1");
    EXPECT_EQ(setText(), "Minimalistic (unsaved!)");
    // Opens and dismisses the menu once, so that setMenuId() has a fresh recording to search.
    choose(page->setMenuButton(), 0);
    choose(page->setMenuButton(), setMenuId("Minimalistic"));
    EXPECT_EQ(setText(), "Minimalistic");
    EXPECT_EQ(page->channelButton().getButtonText(), "Any");

    // Transpose ids are 1000 plus the semitones, so 964 means -36. The 73 items run from -36 to
    // 36, which puts 0 at index 36.
    choose(page->transposeButton(), 1000 - 36);
    const test::RecordedMenu& transpose = world.boxes.menus.back();
    ASSERT_EQ(transpose.items.size(), 73u);
    EXPECT_EQ(transpose.items[36].text, "0 (do not transpose)");
    EXPECT_EQ(transpose.items[0].text, "-36");
    EXPECT_EQ(page->transposeButton().getButtonText(), "-36");
    EXPECT_EQ(editorSet().getTranspose(), -36);
    EXPECT_EQ(setText(), "Minimalistic (unsaved!)");
}

TEST_F(MidiPageTest, InsertCopiesTheSelectionAndDeleteKeepsTheRowIndex) {
    const unsigned before = editorSet().size();
    // The page is new and no row has been selected, so there is no rule to copy and an empty one
    // is added.
    click(page->insertButton());
    MidiMappingSet set = editorSet();
    ASSERT_EQ(set.size(), before + 1);
    bool emptyRule = false;
    for (const MidiMapping& rule : set.mappings()) emptyRule = emptyRule || rule.event.type == MidiMsg::Invalid;
    EXPECT_TRUE(emptyRule) << "no selection inserts a kind-0 rule";

    // Clears a selection that the insert may have left, so that Delete has nothing to work on.
    page->ruleList().deselectAllRows();
    {
        // Created right before the click and gone at the end of the block, so it counts the
        // announcements of this one click.
        test::HeardAnnouncements heard(world.manager.get());
        click(page->deleteButton());
        EXPECT_EQ(editorSet().size(), before + 1) << "no selection deletes nothing";
        EXPECT_EQ(heard.count, 1) << "and the set is still announced";
    }

    // The copy is recognised by its content, not by its row, since the test makes no assumption
    // about where it lands. The original and its copy give 2.
    page->ruleList().selectRow(0);
    const MidiMapping first = editorSet().getMapping(0);
    click(page->insertButton());
    set = editorSet();
    int copies = 0;
    for (const MidiMapping& rule : set.mappings())
        copies += rule.event == first.event && MidiMappingActionData::compare(rule.action, first.action, true) == 0;
    EXPECT_EQ(copies, 2) << "Insert copies the selected rule";

    // With five rules, last is 4: after the deletion four rules remain and row 4 no longer exists,
    // so no row is selected. The old last index is also the new size.
    const int last = static_cast<int>(editorSet().size()) - 1;
    page->ruleList().selectRow(last);
    click(page->deleteButton());
    EXPECT_EQ(static_cast<int>(editorSet().size()), last);
    EXPECT_EQ(page->ruleList().getSelectedRow(), -1) << "deleting the last row leaves none selected";
}

TEST_F(MidiPageTest, SaveAsDefaultAndAttach) {
    // "Save" on a built-in set asks for a name; the built-in name is refused.
    world.boxes.textAnswers.push_back("Minimalistic");
    // The prompt proposes the current name, and the queued answer gives the same name back, which
    // leads to the refusal.
    choose(page->setMenuButton(), 2);
    ASSERT_EQ(world.boxes.textQuestions.size(), 1u);
    EXPECT_EQ(world.boxes.textQuestions[0].title, "Save MIDI mappings as..");
    EXPECT_EQ(world.boxes.textQuestions[0].field, "fname");
    EXPECT_EQ(world.boxes.textQuestions[0].initial, "Minimalistic");
    ASSERT_FALSE(world.boxes.texts.empty());
    EXPECT_EQ(world.boxes.texts.back(), "Cannot overwrite built-in MIDI mappings");

    // "Save as..." a new name writes the file and installs the saved set.
    choose(page->channelButton(), 3);
    world.boxes.textAnswers.push_back("My pedals");
    choose(page->setMenuButton(), 3);
    // The folder path already ends in a separator, so the file name is appended directly.
    const FilePath folder = MidiMappingsManager::getFolderPath();
    EXPECT_TRUE(juce::File(folder.toString() + "My pedals.snm").existsAsFile());
    EXPECT_EQ(setText(), "My pedals");
    EXPECT_EQ(page->channelButton().getButtonText(), "3");

    // A name the store refuses is reported, naming the file.
    const size_t warnings = world.boxes.texts.size();
    world.boxes.textAnswers.push_back("a/b");
    choose(page->setMenuButton(), 3);
    ASSERT_EQ(world.boxes.texts.size(), warnings + 1);
    EXPECT_NE(world.boxes.texts.back().find("a/b.snm"), std::string::npos);
    // A refused save leaves the installed set and its name as they were.
    EXPECT_EQ(setText(), "My pedals");

    // Makes the set the default for later use; it was already the current one, so the shown text
    // stays.
    choose(page->setMenuButton(), 4);
    EXPECT_EQ(world.world.processor.selection->defaultName, "My pedals");
    EXPECT_EQ(setText(), "My pedals") << "only the default name changes";

    choose(page->setMenuButton(), 5);
    {
        // Held in its own block, so the lock is free again before the next menu is handled.
        const AupLock lock(world.aup(), aup_level::kValues);
        EXPECT_EQ(world.aup().presetInfo().midiMappingName(), "My pedals");
    }
    // The menu is opened anew because the label depends on the preset: once a set is attached, the
    // same item detaches it.
    choose(page->setMenuButton(), 0);
    EXPECT_EQ(world.boxes.menus.back().items[world.world.processor.mappings.size() + 3].text, "Detach current preset");
    // Id 5 works as a switch, so the second choice empties the name in the preset.
    choose(page->setMenuButton(), 5);
    const AupLock lock(world.aup(), aup_level::kValues);
    EXPECT_EQ(world.aup().presetInfo().midiMappingName(), "");
}

TEST_F(MidiPageTest, BrowseMakesAndOpensTheMappingFolder) {
    // Keeps a real file browser from starting; /bin/true just succeeds.
    const test::ScopedEnv opener("LUMO_URL_OPENER", "/bin/true");
    const juce::File folder(MidiMappingsManager::getFolderPath().toString());
    (void)folder.deleteRecursively();
    choose(page->setMenuButton(), 1);
    EXPECT_TRUE(folder.isDirectory());
}

TEST_F(MidiPageTest, AnAnswerAfterThePageWentIsDropped) {
    // Holds the answer back until answerMenu(), so the page can be destroyed while its menu is
    // still open.
    world.boxes.deferMenus = true;
    world.boxes.menuAnswers.push_back(1);
    click(page->channelButton());
    page.reset();
    EXPECT_TRUE(world.boxes.answerMenu());
    // The answer 1 would have set a channel; -1 means that the set still accepts any channel.
    EXPECT_EQ(editorSet().getChannel(), -1);
}

TEST_F(MidiPageTest, AnswersAfterThePageAndTheManagerWentAreDropped) {
    // Every menu of the page and of a rule row waits for its answer while
    // the dialog closes and the instance goes; the answers then touch
    // nothing (the sanitizer tree sees any use of what went).
    page->ruleList().setSize(604, 216);
    click(page->insertButton());
    page->ruleList().updateContent();
    auto* row = dynamic_cast<MidiMappingsListBoxModel::RowComponent*>(page->ruleList().getComponentForRowNumber(0));
    ASSERT_NE(row, nullptr);
    world.boxes.deferMenus = true;
    // The answers are ones that would act if the page were alive: 3 would ask for a name, 100
    // would load the first set, 1010 would transpose by 10. The set menu is in the list twice to
    // cover both a command and a set.
    const std::pair<juce::Button*, int> clicks[] = {
        {&page->setMenuButton(), 3},   {&page->setMenuButton(), 100}, {&page->channelButton(), 2},
        {&page->transposeButton(), 1010}, {&row->messageButton(), 1001}, {&row->channelButton(), 3},
        {&row->actionButton(), 1},
    };
    for (const auto& [button, answer] : clicks) {
        world.boxes.menuAnswers.push_back(answer);
        button->triggerClick();
    }
    // The menus open here, while the page and the row still exist. After that the page goes before
    // the manager that it was built with.
    test::runPendingMessages();
    page.reset();
    world.manager.reset();
    int answered = 0;
    while (world.boxes.answerMenu()) ++answered;
    // answerMenu() gives false when no menu is waiting, so the count shows that all the menus did
    // open and were answered.
    EXPECT_EQ(answered, static_cast<int>(std::size(clicks)));
    EXPECT_TRUE(world.boxes.textQuestions.empty()) << "no save prompt after the page went";
}

}  // namespace
}  // namespace qndl
