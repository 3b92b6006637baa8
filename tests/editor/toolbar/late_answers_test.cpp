// SPDX-License-Identifier: GPL-3.0-or-later
// Boxes and menus of the preset operations answered after the whole
// instance (the UI manager) went: each answer does nothing, writes no file
// and calls nobody back. Without the weak reference the answers would reach
// into a destroyed manager (AddressSanitizer shows it).
#include "editor/toolbar/preset_backups.h"
#include "editor/toolbar/preset_moving.h"
#include "editor/toolbar/preset_saving.h"
#include "editor/toolbar/presets_menu.h"
#include "editor/ui_manager.h"
#include "tests/editor/ui_manager_rig.h"
#include "tests/support/recording_presenter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace qndl {
namespace {

// Each case starts a preset operation, leaves its last box or menu open, destroys the UI manager
// and only then gives the answer. The presenter holds the answers back until it is told to deliver
// one. The library and its scratch folder belong to the world, which outlives the manager, so the
// files can still be compared afterwards, and a counter shows whether the operation called back.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LateAnswersTest : public ::testing::Test {
public:
    LateAnswersTest() {
        world.library.writeFxp("Mine/Warm.fxp", "Warm", test::libraryInstrument("grand", "a", 0));
        world.library.writeFxp("Mine/Other.fxp", "Other", test::libraryInstrument("grand", "a", 0));
        library().refresh(true);
        // With immediate answers the operation would finish inside the call that started it,
        // before the manager could be destroyed.
        boxes.deferMenus = true;
    }
    // Separate from the constructor because every case destroys its manager and needs a new one
    // with Warm live again.
    void start() {
        ui = world.start();
        const Preset* warm = library().findPreset("Mine", "Warm", nullptr);
        ASSERT_NE(warm, nullptr);
        test::UIManagerWorld::makeLive(*ui, *warm);
    }
    PresetsManager& library() { return world.processor.presets; }
    std::string inMine(const std::string& file) { return world.library.presetsFolder() + "/Mine/" + file; }

    // Members are destroyed in reverse order, so a manager still alive at the end goes before the
    // presenter and the world it was started from.
    test::UIManagerWorld world;
    test::RecordingPresenter boxes;
    std::unique_ptr<SonavireUIManager> ui;
};

TEST_F(LateAnswersTest, AnAnswerAfterTheManagerWentDoesNothing) {
    struct Case {
        const char* what;
        std::function<void(LateAnswersTest&, int& heard)> start;
    };
    const Case cases[] = {
        {"save-as over an existing file, answered Yes",
         [](LateAnswersTest& t, int& heard) {
             // The answer is the index of a button; the first one is Yes.
             t.boxes.questionAnswers.push_back(0);
             savePresetAs(t.library(), *t.ui, "Other", "Mine", [&heard](bool) { ++heard; });
         }},
        {"rename onto an existing file, answered Yes",
         [](LateAnswersTest& t, int& heard) {
             t.boxes.questionAnswers.push_back(0);
             ASSERT_TRUE(movePreset(t.library(), *t.ui, "Mine", "Warm", "Mine", "Other", true,
                                    [&heard](bool) { ++heard; }));
         }},
        {"a preset picked in the presets menu",
         [](LateAnswersTest& t, int& heard) {
             t.boxes.menuAnswers.push_back(kPresetsMenuLive);
             showPresetsMenu(*t.ui, nullptr, true, [&heard](const Preset*, const juce::File&) { ++heard; });
         }},
        {"a file picked in the chooser the presets menu opened",
         [](LateAnswersTest& t, int& heard) {
             // Two answers are queued, the menu entry and then the file. The menu is answered at
             // once, so the chooser is what remains open when the manager goes.
             t.boxes.menuAnswers.push_back(kPresetsMenuChooseFxp);
             t.boxes.fileAnswers.push_back(juce::File(t.inMine("Warm.fxp")));
             showPresetsMenu(*t.ui, nullptr, true, [&heard](const Preset*, const juce::File&) { ++heard; });
             ASSERT_TRUE(t.boxes.answerMenu());  // the menu, while the manager lives: the chooser opens
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        const std::string warm = contentOf(inMine("Warm.fxp"));
        const std::string other = contentOf(inMine("Other.fxp"));
        int heard = 0;
        c.start(*this, heard);
        ui.reset();
        // True proves that an answer was really pending; otherwise the case would pass without
        // testing anything. The false that follows shows that the late answer opened no further
        // box.
        ASSERT_TRUE(boxes.answerMenu());
        EXPECT_FALSE(boxes.answerMenu());
        EXPECT_EQ(heard, 0);
        EXPECT_EQ(contentOf(inMine("Warm.fxp")), warm);
        EXPECT_EQ(contentOf(inMine("Other.fxp")), other);
        // Overwriting Other.fxp would first leave its old version here as backup 1.
        EXPECT_FALSE(backupPathFor(FilePath(inMine("Other.fxp"), true), 1).exists());
    }
}

}  // namespace
}  // namespace qndl
