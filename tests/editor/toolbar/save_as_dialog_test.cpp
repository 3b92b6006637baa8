// SPDX-License-Identifier: GPL-3.0-or-later
// The save-as dialog in an open editor: what it proposes, how it closes,
// and a save whose question is answered after the editor closed.
#include "editor/toolbar/preset_backups.h"
#include "editor/toolbar/preset_dialog_openers.h"
#include "editor/toolbar/save_as_dialog.h"
#include "gui/component_registry.h"
#include "gui/fake_modal_window_holder.h"
#include "tests/editor/editor_world.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace qndl {
namespace {

// The tests send this id through invokeCommand(), so opening the dialog also exercises the
// manager's command handling.
constexpr int kCmdSaveAs = 13112;

class SaveAsDialogTest : public ::testing::Test {
protected:
    // Alpha is an empty folder and Mine holds one preset, which gives two banks. The forced
    // refresh comes last because the library learns of both only by rescanning.
    void withBanks() {
        ::mkdir((env.world.library.presetsFolder() + "/Alpha").c_str(), 0777);
        env.world.library.writeFxp("Mine/Warm.fxp", "Warm", test::libraryInstrument("grand", "a", 0));
        library().refresh(true);
    }
    PresetsManager& library() { return env.world.processor.presets; }
    // ASSERT_NE needs a void function and leaves only this helper, so after a failed lookup the
    // test runs on with the former live preset.
    void makeLive(const std::string& bank, const std::string& name) {
        const Preset* p = library().findPreset(bank, name, nullptr);
        ASSERT_NE(p, nullptr) << name;
        test::UIManagerWorld::makeLive(*env.manager, *p);
    }
    // Null when nothing is registered under "save_as" or when the component there is of another
    // type.
    FakeModalWindowHolder* holder() {
        return dynamic_cast<FakeModalWindowHolder*>(env.manager->getComponentRegistry().findComponent("save_as"));
    }
    // Looks the dialog up afresh through the holder and gives null if either cast fails, so
    // callers assert before using it. A pointer from an earlier call must not be used once the
    // dialog is replaced or closed.
    PresetSaveAsDialog* open() {
        EXPECT_TRUE(env.manager->invokeCommand(kCmdSaveAs));
        FakeModalWindowHolder* h = holder();
        return h != nullptr ? dynamic_cast<PresetSaveAsDialog*>(h->getContent()) : nullptr;
    }
    // The name is copied out while the lock is held, so the caller can compare it without locking.
    std::string liveName() {
        AupLock lock(env.aup(), aup_level::kValues);
        return env.aup().presetInfo().name;
    }
    std::string inBank(const std::string& bank, const std::string& file) {
        return env.world.library.presetsFolder() + "/" + bank + "/" + file;
    }

    test::EditorWorld env;
};

TEST_F(SaveAsDialogTest, ItProposesTheBankAndACopyNameFullySelected) {
    ASSERT_NE(env.openEditor(), nullptr);
    // No banks, a built-in preset: "My Presets" and "(copy)".
    makeLive("", "Concert Grand");
    PresetSaveAsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameEditor().getText(), "Concert Grand (copy)");
    // "Concert Grand" has 13 characters and " (copy)" adds 7, so the full selection runs from 0 to
    // 20.
    EXPECT_EQ(dialog->nameEditor().getHighlightedRegion(), juce::Range<int>(0, 20));
    EXPECT_EQ(dialog->bankBox().getText(), "My Presets");
    EXPECT_EQ(dialog->saveButton().getButtonText(), "Save");
    EXPECT_EQ(dialog->cancelButton().getButtonText(), "Cancel");

    withBanks();  // banks "Alpha", "Mine" in the order found
    // Combo box ids start at 1, since 0 means no selection: Mine at index 0 has id 1, otherwise id
    // 2.
    const int mine = library().banks.banks[0].name == "Mine" ? 1 : 2;
    makeLive("Mine", "Warm");
    dialog = open();  // replaces the open one
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->bankBox().getSelectedId(), mine);
    EXPECT_EQ(dialog->bankBox().getText(), "Mine");
    EXPECT_EQ(dialog->nameEditor().getText(), "Warm (copy)");

    // A name the library does not hold stays as it is; an unknown bank shows the first bank.
    {
        // The inner scope releases the lock before open() runs.
        AupLock lock(env.aup(), aup_level::kValues);
        env.aup().presetInfo().name = "Edited";
        env.aup().presetInfo().bank = "Elsewhere";
    }
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameEditor().getText(), "Edited");
    // Compared with the library's own first entry because the order of the two banks is not fixed.
    EXPECT_EQ(dialog->bankBox().getText(), juce::String(library().banks.banks[0].name));
}

TEST_F(SaveAsDialogTest, EscapeAndCancelCloseWithoutSavingReturnSavesOnlyWithAName) {
    withBanks();
    ASSERT_NE(env.openEditor(), nullptr);
    makeLive("Mine", "Warm");

    PresetSaveAsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialog->textEditorEscapeKeyPressed(dialog->nameEditor());
    // Closing may finish at once or still be under way here, so both states pass.
    EXPECT_TRUE(holder() == nullptr || holder()->isClosing());
    test::runPendingMessages();

    dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialog->cancelButton().triggerClick();
    // triggerClick() only posts the click, so the cancel takes effect while the messages run.
    test::runPendingMessages();
    // This is the proposed name, so the file would exist had either the escape or the cancel
    // saved.
    EXPECT_FALSE(juce::File(inBank("Mine", "Warm (copy).fxp")).exists());

    dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialog->nameEditor().setText("", false);
    dialog->textEditorReturnKeyPressed(dialog->nameEditor());
    EXPECT_TRUE(dialog->isVisible());  // nothing happens
    // The same dialog is used again, which works only because the empty name left it open.
    dialog->nameEditor().setText("Warm Two", false);
    dialog->textEditorReturnKeyPressed(dialog->nameEditor());
    EXPECT_TRUE(holder() == nullptr || holder()->isClosing());
    test::runPendingMessages();
    EXPECT_TRUE(juce::File(inBank("Mine", "Warm Two.fxp")).existsAsFile());
    EXPECT_EQ(liveName(), "Warm Two");
    EXPECT_TRUE(env.boxes.texts.empty());
}

TEST_F(SaveAsDialogTest, AnAnswerAfterTheEditorClosedWritesAsAnswered) {
    withBanks();
    ASSERT_NE(env.openEditor(), nullptr);
    makeLive("Mine", "Warm");
    PresetSaveAsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialog->nameEditor().setText("Warm", false);  // its own file: the question comes
    // Set before the click, so that the question stays pending instead of taking the queued 0 at
    // once.
    env.boxes.deferMenus = true;
    env.boxes.questionAnswers.push_back(0);
    dialog->saveButton().triggerClick();
    test::runPendingMessages();
    // The question must already be up before the editor closes, or the late answer would not be
    // tested.
    ASSERT_EQ(env.boxes.questions.size(), 1u);
    env.closeEditor();
    test::runPendingMessages();
    ASSERT_TRUE(env.boxes.answerMenu());
    // The first backup of Warm.fxp shows that the answer was still acted on with the editor gone.
    EXPECT_TRUE(backupPathFor(FilePath(inBank("Mine", "Warm.fxp"), true), 1).exists());
    EXPECT_EQ(liveName(), "Warm");
}

}  // namespace
}  // namespace qndl
