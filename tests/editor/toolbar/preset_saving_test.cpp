// SPDX-License-Identifier: GPL-3.0-or-later
// Saving, save-as and moving over a real preset library in a scratch
// folder, through the UI manager's save commands: what is written, what
// is asked, what is refused, and what the library and the live preset
// show afterwards.
#include "editor/ab_compare.h"
#include "editor/notification_panel.h"
#include "editor/notifications.h"
#include "editor/preset_filter.h"
#include "editor/toolbar/preset_backups.h"
#include "editor/toolbar/preset_moving.h"
#include "editor/toolbar/preset_saving.h"
#include "editor/ui_manager.h"
#include "formats/preset/preset_ops.h"
#include "tests/editor/ui_manager_rig.h"
#include "tests/support/recording_presenter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

namespace qndl {
namespace {

// The fixture builds a scratch library with two presets in Mine and an empty Stage folder, then
// starts a UI manager without an editor window. A test makes a library preset live, edits it in
// the Aup under its lock, and saves, saves as or moves it by function or by command id. The
// outcome is read from three places that have to agree: the files on disk, the library's own
// records and the live preset info. The presenter takes the place of the dialogs, recording
// messages and questions and giving the queued answers.
constexpr int kCmdSave = 13111;
constexpr int kCmdSaveAs = 13112;

class PresetSavingTest : public ::testing::Test {
protected:
    // The order matters: the files and the folder must exist before the refresh reads them, and
    // the library must be filled before the manager starts.
    PresetSavingTest() {
        world.library.writeFxp("Mine/Warm.fxp", "Warm", test::libraryInstrument("grand", "a", 0));
        world.library.writeFxp("Mine/Other.fxp", "Other", test::libraryInstrument("grand", "a", 0));
        makeFolder(world.library.presetsFolder() + "/Stage");
        library().refresh(true);
        ui = world.start();
        boxes.texts.clear();  // what the manager's start-up told (no layout in this world)
    }

    static void makeFolder(const std::string& path) { ::mkdir(path.c_str(), 0777); }
    PresetsManager& library() { return world.processor.presets; }
    // Looks the preset up again at each call, so a check after a save reads what the library holds
    // then. Null means that the library does not know it.
    const Preset* stored(const std::string& bank, const std::string& name) {
        return library().findPreset(bank, name, nullptr);
    }
    void makeLive(const std::string& bank, const std::string& name) {
        const Preset* p = stored(bank, name);
        ASSERT_NE(p, nullptr) << bank << "/" << name;
        test::UIManagerWorld::makeLive(*ui, *p);
    }
    // The callback gets the values and the info under one lock. Nothing is broadcast, so the
    // change is in the Aup alone.
    template <typename F>
    void edit(F change) {
        AupLock lock(ui->aup(), aup_level::kValues);
        change(ui->aup().userValues(), ui->aup().presetInfo());
    }
    // Returns a copy, which stays usable after the lock is released.
    PresetInfo liveInfo() {
        AupLock lock(ui->aup(), aup_level::kValues);
        return ui->aup().presetInfo();
    }
    std::vector<std::string> noticeTexts() {
        std::vector<std::string> texts;
        for (const auto& e : ui->notifications()->entries()) texts.push_back(e.notification.text);
        return texts;
    }
    std::string inBank(const std::string& bank, const std::string& file) {
        return world.library.presetsFolder() + "/" + bank + "/" + file;
    }
    // Runs a save-as and gives the result its completion heard.
    std::optional<bool> saveAs(const std::string& name, const std::string& bank) {
        // Stays empty if the completion was never called, which differs from a false it was told.
        // The lambda refers to this local, so the helper fits only questions that are answered at
        // once; the deferred case below keeps its own variable.
        std::optional<bool> result;
        savePresetAs(library(), *ui, name, bank, [&](bool written) { result = written; });
        return result;
    }

    // The manager is declared last and so destroyed first, while the presenter and the world still
    // exist.
    test::UIManagerWorld world;
    test::RecordingPresenter boxes;
    std::unique_ptr<SonavireUIManager> ui;
};

TEST_F(PresetSavingTest, APlainSaveWritesTheUserPresetsOwnFileWithBackupsAndTheLibraryReadsIt) {
    makeLive("Mine", "Warm");
    // The saved values are 2, 3, 4 and 5. The first save backs up the fixture's file, the third
    // fills the last of the three slots, and the fourth has to push the oldest version out.
    for (int i = 1; i <= 4; ++i) {
        edit([&](UserValues& v, PresetInfo&) { v.reverbDuration = 1.0f + i; });
        EXPECT_TRUE(ui->saveLivePreset(false));
        ASSERT_NE(stored("Mine", "Warm"), nullptr);
        // Saves of one size within one second: the library still reads each.
        EXPECT_EQ(stored("Mine", "Warm")->values.reverbDuration, 1.0f + i);
    }
    const FilePath file(inBank("Mine", "Warm.fxp"), true);
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(backupPathFor(file, k).exists()) << k;
    EXPECT_TRUE(boxes.questions.empty());  // its own file: no question
    EXPECT_TRUE(boxes.texts.empty()) << (boxes.texts.empty() ? "" : boxes.texts[0]);

    // The command does the same.
    edit([](UserValues& v, PresetInfo&) { v.reverbDuration = 9.0f; });
    EXPECT_TRUE(ui->invokeCommand(kCmdSave));
    EXPECT_EQ(stored("Mine", "Warm")->values.reverbDuration, 9.0f);
    EXPECT_EQ(stored("Mine", "Warm")->info.kind, PresetInfo::kUser);
}

TEST_F(PresetSavingTest, WhatCannotBeSavedInPlaceGoesToSaveAs) {
    struct Case {
        const char* why;
        std::function<void()> setUp;
        bool saveAs;
    };
    // The cases run in order on one manager. The third only renames the preset the second left
    // live, giving it a name the library does not hold. In the second the library still lists
    // Other, because nothing refreshes it after the file is removed.
    const Case cases[] = {
        {"built-in", [&] { makeLive("", "Soft Hall"); }, false},
        {"file gone",
         [&] {
             makeLive("Mine", "Other");
             ASSERT_TRUE(FilePath(inBank("Mine", "Other.fxp"), true).remove());
         },
         false},
        {"not in the library", [&] { edit([](UserValues&, PresetInfo& info) { info.name = "Nowhere"; }); }, false},
        {"save as", [&] { makeLive("Mine", "Warm"); }, true},
    };
    for (const Case& c : cases) {
        c.setUp();
        int opened = 0;
        // False says that nothing was written in place, and the count that the save-as was opened
        // exactly once.
        EXPECT_FALSE(savePreset(library(), *ui, c.saveAs, [&] { ++opened; })) << c.why;
        EXPECT_EQ(opened, 1) << c.why;
    }
    // Warm was live with its file present in the last case, so a save in place would have left a
    // backup here.
    EXPECT_FALSE(backupPathFor(FilePath(inBank("Mine", "Warm.fxp"), true), 1).exists());
}

TEST_F(PresetSavingTest, SaveAsWithoutAnEditorPostsANotificationInsteadOfOpeningADialog) {
    makeLive("", "Soft Hall");
    // A built-in preset cannot be saved in place, so a plain save takes the save-as path as well.
    EXPECT_FALSE(ui->saveLivePreset(false));
    // The command counts as handled although all it can do here is post the notice.
    EXPECT_TRUE(ui->invokeCommand(kCmdSaveAs));
    ASSERT_FALSE(noticeTexts().empty());
    EXPECT_NE(noticeTexts().front().find("needs the editor window"), std::string::npos);
}

TEST_F(PresetSavingTest, SaveAsOfABuiltInGivesAUserPresetWithoutItsCredits) {
    makeLive("", "Soft Hall");
    const PresetInfo builtIn = liveInfo();
    // Without an author to begin with, the check below that the author is empty would prove
    // nothing.
    ASSERT_FALSE(builtIn.author.empty());
    edit([](UserValues& v, PresetInfo& info) {
        v.reverbDuration = 4.5f;
        // The comment is changed and the author is not: a credit the user left alone has to go,
        // while words of their own have to stay.
        info.comment = "my own words";
    });
    // The slash cannot stand in a file name, so the file becomes "Soft_Hall mine.fxp" while the
    // preset keeps the name as typed.
    EXPECT_EQ(saveAs("Soft/Hall mine", "Stage"), std::optional<bool>(true));
    const std::string path = inBank("Stage", "Soft_Hall mine.fxp");
    EXPECT_TRUE(FilePath(path, true).exists());
    const PresetInfo live = liveInfo();
    EXPECT_EQ(live.name, "Soft/Hall mine");  // the preset keeps its "/"
    EXPECT_EQ(live.bank, "Stage");
    EXPECT_EQ(live.kind, PresetInfo::kUser);
    EXPECT_EQ(live.filePath.toString(), path);
    EXPECT_TRUE(live.author.empty());
    EXPECT_EQ(live.comment, "my own words");  // changed by the user: kept
    const Preset* saved = stored("Stage", "Soft/Hall mine");  // the file's program name restores the "/"
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->values.reverbDuration, 4.5f);
    EXPECT_TRUE(saved->info.author.empty());

    // A new bank is a new folder; a library preset is copied with its values.
    EXPECT_EQ(saveAs("Take 1.5", "Fresh Bank"), std::optional<bool>(true));
    // The extension is added to the whole name; treating ".5" as an extension would give "Take
    // 1.fxp".
    EXPECT_TRUE(FilePath(inBank("Fresh Bank", "Take 1.5.fxp"), true).exists());
    EXPECT_NE(stored("Fresh Bank", "Take 1.5"), nullptr);
}

TEST_F(PresetSavingTest, SaveAsRefusesWithAMessageAndWritesNothing) {
    makeLive("Mine", "Warm");
    struct Case {
        const char* name;
        const char* bank;
        const char* message;
    };
    // The first three banks are not plain folder names: they would lead to the parent folder, to
    // the presets folder itself or into a nested one. The last two leave out the name or the bank.
    const Case cases[] = {
        {"New", "..", "The name '..' cannot be used as a folder name"},
        {"New", ".", "The name '.' cannot be used as a folder name"},
        {"New", "a/b", "The name 'a/b' cannot be used as a folder name"},
        {"", "Mine", "Please give the preset a name."},
        {"New", "", "Please choose or type a bank."},
    };
    for (const Case& c : cases) {
        boxes.texts.clear();
        // The completion hears false on a refusal; an empty result would mean that the caller was
        // left waiting.
        EXPECT_EQ(saveAs(c.name, c.bank), std::optional<bool>(false)) << c.bank;
        ASSERT_EQ(boxes.texts.size(), 1u) << c.bank;
        EXPECT_EQ(boxes.texts[0], c.message);
    }
    // This is where the ".." case would have written, one level above the presets folder.
    EXPECT_FALSE(FilePath(world.library.presetsFolder() + "/../New.fxp", true).exists());
    EXPECT_EQ(liveInfo().name, "Warm");
}

TEST_F(PresetSavingTest, SaveAsOverAnExistingFileAsksAndYesBacksTheOldOneUp) {
    makeLive("Mine", "Warm");
    edit([](UserValues& v, PresetInfo&) { v.reverbDuration = 6.0f; });
    // The number is copied before anything is saved, so the check after the No has the old value
    // to compare with.
    const float otherBefore = stored("Mine", "Other")->values.reverbDuration;
    const FilePath other(inBank("Mine", "Other.fxp"), true);

    boxes.questionAnswers.push_back(1);  // "No"
    EXPECT_EQ(saveAs("Other", "Mine"), std::optional<bool>(false));
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(boxes.questionTitles[0], "Overwrite file ?");
    EXPECT_EQ(boxes.questions[0], "Do you really want to overwrite the file named Other.fxp ? ");
    EXPECT_EQ(boxes.questionButtons[0], juce::StringArray({"Yes", "No"}));
    // A No must leave no trace, so not even the backup may have been made before the question.
    EXPECT_FALSE(backupPathFor(other, 1).exists());
    EXPECT_EQ(stored("Mine", "Other")->values.reverbDuration, otherBefore);
    EXPECT_EQ(liveInfo().name, "Warm");

    // The answer comes after the question's caller went.
    boxes.deferMenus = true;
    boxes.questionAnswers.push_back(0);  // "Yes"
    std::optional<bool> result;
    savePresetAs(library(), *ui, "Other", "Mine", [&](bool written) { result = written; });
    // Nothing has been reported yet: the call returned with the question still open, and the
    // completion runs inside answerMenu().
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(boxes.answerMenu());
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_TRUE(backupPathFor(other, 1).exists());
    // Other now holds the live 6.0, its former version is backup 1, and the live preset takes the
    // name it was saved under.
    EXPECT_EQ(stored("Mine", "Other")->values.reverbDuration, 6.0f);
    EXPECT_EQ(liveInfo().name, "Other");
}

TEST_F(PresetSavingTest, MovingKeepsTheDotsOfTheNameAndRepointsOnlyTheLivePreset) {
    makeLive("Mine", "Warm");
    std::optional<bool> result;
    // The two results differ: movePreset returns whether the move was accepted, while this
    // callback hears whether the file was written.
    const auto done = [&](bool written) { result = written; };

    // Another preset: moved, the live info stays.
    ASSERT_TRUE(movePreset(library(), *ui, "Mine", "Other", "Stage", "Other", true, done));
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_FALSE(FilePath(inBank("Mine", "Other.fxp"), true).exists());
    EXPECT_NE(stored("Stage", "Other"), nullptr);
    // Looking in both banks shows that the library dropped the old record as well as adding the
    // new one.
    EXPECT_EQ(stored("Mine", "Other"), nullptr);
    EXPECT_EQ(liveInfo().bank, "Mine");

    // The live one renamed with a dot: the file is named after the whole name.
    result.reset();
    ASSERT_TRUE(movePreset(library(), *ui, "Mine", "Warm", "Mine", "Take 1.5 warm", true, done));
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_TRUE(FilePath(inBank("Mine", "Take 1.5 warm.fxp"), true).exists());
    // Cutting "Take 1.5 warm" at its dot would have given this file name.
    EXPECT_FALSE(FilePath(inBank("Mine", "Take 1.fxp"), true).exists());
    EXPECT_NE(stored("Mine", "Take 1.5 warm"), nullptr);
    EXPECT_EQ(liveInfo().name, "Take 1.5 warm");
    EXPECT_EQ(liveInfo().filePath.toString(), inBank("Mine", "Take 1.5 warm.fxp"));

    // Refusals: unknown source, a built-in at the destination, itself, unknown bank.
    EXPECT_FALSE(movePreset(library(), *ui, "Mine", "Gone", "Mine", "X", true, done));
    // The destination is the built-in that the other tests make live, which has no bank name.
    EXPECT_FALSE(movePreset(library(), *ui, "Mine", "Take 1.5 warm", "", "Soft Hall", true, done));
    EXPECT_FALSE(movePreset(library(), *ui, "Mine", "Take 1.5 warm", "Mine", "Take 1.5 warm", true, done));
    EXPECT_FALSE(movePreset(library(), *ui, "Mine", "Take 1.5 warm", "Nowhere", "X", true, done));
}

TEST_F(PresetSavingTest, MovingOntoTheSameFileRewritesItInPlaceAndNeverDeletesIt) {
    // "A/B" and "A_B" name one file.
    world.library.writeFxp("Mine/A_B.fxp", "A_B", test::libraryInstrument("grand", "a", 0));
    // The file was added after the fixture's refresh, so the library has to read the folder again
    // to know it.
    library().refresh(true);
    ASSERT_NE(stored("Mine", "A_B"), nullptr);
    std::optional<bool> result;
    // The slash becomes an underscore, so source and destination are both A_B.fxp. A move normally
    // ends with the source file gone, which here would delete the only copy.
    ASSERT_TRUE(movePreset(library(), *ui, "Mine", "A_B", "Mine", "A/B", true, [&](bool w) { result = w; }));
    EXPECT_EQ(result, std::optional<bool>(true));
    const FilePath file(inBank("Mine", "A_B.fxp"), true);
    EXPECT_TRUE(file.exists());
    EXPECT_TRUE(backupPathFor(file, 1).exists());
    // The destination exists, but it is the preset's own file, so no overwrite question is due.
    EXPECT_TRUE(boxes.questions.empty());
}

TEST_F(PresetSavingTest, ABCopyKeepsThePresetFilterAndItsFields) {
    // The pointer is kept to show after the copy that the filter is the same object, not a new one
    // with equal fields.
    PresetFilter* filter = ui->presetFilter();
    ASSERT_NE(filter, nullptr);
    filter->nameFilter = "warm";
    int heard = 0;
    struct Slot : sigslot::HasSlots {
        int* count;
        void onChanged() { ++*count; }
    } slot;
    slot.count = &heard;
    filter->changed.connect(&slot, &Slot::onChanged);
    EXPECT_TRUE(ui->invokeCommand(13123));  // A/B copy
    EXPECT_EQ(ui->presetFilter(), filter);
    EXPECT_EQ(ui->presetFilter()->nameFilter, "warm");
    // The test emits the signal itself. A count of 1 shows that the connection survived the copy
    // and that the copy did not emit the signal on its own.
    filter->changed.emit();
    EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace qndl
