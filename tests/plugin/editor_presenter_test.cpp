// SPDX-License-Identifier: GPL-3.0-or-later
// The process's presenter as the plug-in's editors meet it: boxes over an
// open editor or on standard error, and answers that come after the editor
// they were shown over has gone.
#include "editor/toolbar/preset_saving.h"
#include "plugin/plugin_presenter.h"
#include "tests/plugin/plugin_editor_rig.h"
#include "tests/plugin/warning_capture.h"
#include "tests/support/recording_presenter.h"

#include <gtest/gtest.h>

#include <string>

namespace qndl {
namespace {

// The plug-in's presenter installed, with the test presenter in the place
// of JUCE's windows.
class EditorPresenterTest : public ::testing::Test {
protected:
    // previous_ is declared last, so rig and boxes are already built when this runs. The presenter
    // it replaces is kept for the destructor.
    EditorPresenterTest() : previous_(setMessagePresenter(&PluginPresenter::instance())) {
        PluginPresenter::instance().setWindowSide(&boxes);
    }
    // Runs before the members are destroyed, so the process-wide presenter lets go of boxes while
    // it still exists, and later tests find the former presenter in place.
    ~EditorPresenterTest() override {
        PluginPresenter::instance().setWindowSide(nullptr);
        setMessagePresenter(previous_);
    }

    test::PluginEditorRig rig;
    test::RecordingPresenter boxes;

private:
    MessagePresenter* previous_;
};

TEST_F(EditorPresenterTest, BoxesGoOverAnOpenEditorAndToStandardErrorWithoutOne) {
    // The third pass repeats the first after an editor has been open, to show that closing brings
    // standard error back.
    for (const bool open : {false, true, false}) {
        if (open) {
            ASSERT_NE(rig.open(), nullptr);
        } else {
            rig.close();
        }
        EXPECT_EQ(PluginPresenter::instance().openEditor(), rig.editor.get());
        // boxes collects over all passes, so each pass counts from here.
        const std::size_t shown = boxes.texts.size();
        test::WarningCapture warnings;
        presentMessage(MessageIcon::kWarning, "Title", "a box");
        // Starts at a value no button has, so that -1 below can only come from the callback.
        int answer = 5;
        askQuestion("Question", "a question", {"Yes", "No"}, [&answer](int button) { answer = button; });
        EXPECT_EQ(warnings.count("Title: a box"), open ? 0 : 1);
        EXPECT_EQ(boxes.texts.size(), shown + (open ? 1u : 0u));
        EXPECT_EQ(answer, -1) << "no answer queued, or no editor to ask over";
    }
}

TEST_F(EditorPresenterTest, AnswersAfterTheEditorWentAreDropped) {
    // Answers are held back until answerMenu() is called, which lets the editor close in between.
    boxes.deferMenus = true;
    rig.open();
    int answered = 0;
    juce::PopupMenu menu;
    menu.addItem(1, "one");
    showMenu(menu, rig.editor.get(), [&answered](int) { ++answered; });
    askQuestion("Question", "a question", {"Yes", "No"}, [&answered](int) { ++answered; });
    askText("Name", "a name", "name", "", [&answered](bool, const juce::String&) { ++answered; });
    chooseFileToOpen("File", {}, "*.fxp", [&answered](const juce::File&) { ++answered; });
    chooseFolder("Folder", {}, [&answered](const juce::File&) { ++answered; });
    rig.close();
    int delivered = 0;
    while (boxes.answerMenu()) ++delivered;
    // All five answers do arrive from the window side, so the zero below means they were dropped
    // on the way to the callers.
    EXPECT_EQ(delivered, 5);
    EXPECT_EQ(answered, 0);
}

TEST_F(EditorPresenterTest, AnOverwriteQuestionAnsweredAfterTheEditorWentSavesNothing) {
    const std::string folder = rig.world.library().presetsFolder() + "/Mine";
    test::makeFolders(folder);
    // Four bytes that are no preset: a save, even of an unchanged sound, would alter the file.
    const std::vector<unsigned char> kept = {'k', 'e', 'p', 't'};
    test::writeFileBytes(folder + "/Old.fxp", kept);
    rig.p().ensureStarted();
    ASSERT_NE(rig.open(), nullptr);
    boxes.deferMenus = true;
    boxes.questionAnswers.push_back(0);  // "Yes"
    int done = 0;
    savePresetAs(rig.p().getPresetsManager(), rig.ui(), "Old", "Mine", [&done](bool) { ++done; });
    // The file exists, so the save stops at the question and has written nothing yet.
    ASSERT_EQ(boxes.questionTitles.size(), 1u);
    EXPECT_EQ(boxes.questionTitles.back(), "Overwrite file ?");
    rig.close();
    // The "Yes" is really delivered. What stops the save is that the editor has gone, and the done
    // callback stays silent too.
    EXPECT_TRUE(boxes.answerMenu());
    EXPECT_EQ(done, 0);
    EXPECT_EQ(test::readFileBytes(folder + "/Old.fxp"), kept);
}

}  // namespace
}  // namespace qndl
