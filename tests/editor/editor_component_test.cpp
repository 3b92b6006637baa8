// SPDX-License-Identifier: GPL-3.0-or-later
// The editor component over the project's layout: opening and closing as a
// host does (the announcement, the refused second editor, detached windows
// that come back), the keyboard and the small-screen rule, the user folders,
// every window message, the shake and the default command keys.
#include "editor/commands.h"
#include "editor/editor_keys.h"
#include "editor/effects/midi_learn_panel.h"
#include "editor/main_window/piano_keyboard.h"
#include "editor/note_editors/note_edit_window.h"
#include "editor/options/options_dialog.h"
#include "editor/options/options_midi_page.h"
#include "editor/param_popup/param_edit_popup.h"
#include "editor/toolbar/big_toolbar.h"
#include "gui/detachable_window_manager.h"
#include "gui/detached_window.h"
#include "gui/fake_modal_window_holder.h"
#include "gui/xui_button.h"
#include "bas/user_folder_manager.h"
#include "presets/preferences.h"
#include "presets/presets_manager.h"
#include "tests/editor/editor_world.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace qndl {
namespace {

// Counts the announcements of every group.
struct AllGroupsCounter : UILink {
    // Linked below the manager rather than to an editor, so one counter sees the announcements of
    // several editors in turn.
    explicit AllGroupsCounter(UILink* parent) : UILink(parent) {}
    void paramsChanged(const ParamGroupMask& mask) override {
        ParamGroupMask all;
        all.setGroup(group::kAll);
        // Only a mask equal to the full one counts; an announcement of some of the groups is
        // ignored.
        if (mask == all) ++count;
    }
    int count = 0;
};

// A preference that has never been stored reads as shown. The acquire is paired with a release in
// each helper, so no reference is kept between calls.
bool keyboardPreference() {
    Preferences* preferences = Preferences::acquire();
    const bool shown = preferences->getBool("vkeyboard", true);
    preferences->release();
    return shown;
}

void setKeyboardPreference(bool shown) {
    Preferences* preferences = Preferences::acquire();
    preferences->getProperties().setValue("vkeyboard", shown);
    preferences->release();
}

TEST(EditorComponent, TheKeyboardStartsHiddenOnASmallScreenWithATallMainWindow) {
    struct Case {
        int workArea;
        int mainHeight;
        bool fits;
    };
    // The cases sit on both edges of the rule. A main window of 501 px is refused on a work area
    // of 600 px and accepted on 601, while one of 500 px is accepted on 600.
    for (const Case c : {Case{600, 501, false}, Case{601, 501, true}, Case{600, 500, true}, Case{400, 900, false}})
        EXPECT_EQ(SonavireJuceGUI::keyboardFitsScreen(c.workArea, c.mainHeight), c.fits) << c.workArea;

    test::EditorWorld world;
    world.workAreaHeight = 600;  // the main window is 260 px high: it fits
    // Set explicitly, because the stored value decides whether the editor opens with a keyboard at
    // all.
    setKeyboardPreference(true);
    ASSERT_NE(world.openEditor(), nullptr);
    ASSERT_NE(world.editor->keyboard(), nullptr);
    const int main = world.main().getHeight();
    // The editor is exactly the main window with the keyboard added, so each toggle below must
    // move its height between these two values.
    const int full = main + world.editor->keyboard()->getHeight();
    EXPECT_EQ(world.editor->getHeight(), full);
    EXPECT_TRUE(world.main().keyboardButton()->getToggleState());

    world.editor->showKeyboard(window_mode::kToggle);
    EXPECT_EQ(world.editor->keyboard(), nullptr);
    EXPECT_EQ(world.editor->getHeight(), main);
    EXPECT_FALSE(world.main().keyboardButton()->getToggleState());
    world.editor->showKeyboard(window_mode::kToggle);
    EXPECT_EQ(world.editor->getHeight(), full);

    // Closing stores the shown state; hidden by the preference next time.
    world.editor->showKeyboard(window_mode::kHide);
    // Hiding alone does not touch the preference. It still reads true here and turns false only
    // once the editor has closed.
    EXPECT_TRUE(keyboardPreference());
    world.closeEditor();
    EXPECT_FALSE(keyboardPreference());
    world.openEditor();
    EXPECT_EQ(world.editor->keyboard(), nullptr);
    EXPECT_EQ(world.editor->getHeight(), main);
    // Puts back the value the test set at its start, as the last close stored a hidden keyboard.
    setKeyboardPreference(true);
}

// Each round opens, tries a second editor, and closes. The count must equal the number of openings
// so far, so neither the refused editor nor the close may announce all groups.
TEST(EditorComponent, OpeningAnnouncesEveryGroupOnceAndASecondEditorIsRefused) {
    test::EditorWorld world;
    AllGroupsCounter counter(world.manager.get());
    for (int round = 0; round < 3; ++round) {
        ASSERT_NE(world.openEditor(), nullptr) << round;
        EXPECT_EQ(counter.count, round + 1);
        EXPECT_EQ(world.manager->editor(), world.editor.get());
        EXPECT_TRUE(world.editor->getProperties()["IsBalloonContainer"]);
        EXPECT_TRUE(world.main().getProperties()["IsBalloonContainer"]);
        if (round == 0) {
            // The freeze window opens in a window of its own.
            world.manager->showFreezeFilterWindow(window_mode::kShow);
            test::runPendingMessages();
        }
        // The window is asked for in the first round only. In rounds two and three it must be
        // found and visible with no new message, which shows that its entry outlived the closed
        // editor.
        DetachableWindowManager::Entry* freeze = world.manager->windowManager()->findEntryByName("Freeze Parameters");
        ASSERT_NE(freeze, nullptr);
        ASSERT_NE(freeze->window, nullptr);
        EXPECT_TRUE(freeze->window->isVisible()) << "detached windows come back with the editor";

        // (Only the process's first warnings reach a notice sink: read the stream.)
        testing::internal::CaptureStderr();
        EXPECT_EQ(world.manager->createEditor(), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "WARNING: the editor is open already: a second one is refused\n");

        world.closeEditor();
        EXPECT_EQ(world.manager->editor(), nullptr);
        // The window is hidden, not destroyed: the entry still holds it, ready for the next
        // opening.
        EXPECT_FALSE(freeze->window->isVisible());
        // Messages are dropped again while no editor is open.
        world.manager->showKeyboard(window_mode::kToggle);
        // With no editor the toggle causes no full announcement, so the count is still one per
        // opening.
        EXPECT_EQ(counter.count, round + 1);
    }
}

TEST(EditorComponent, AnUnmakeablePresetsFolderWarnsAndTheEditorOpens) {
    test::EditorWorld world;
    test::ScratchDir scratch;
    const std::string blocker = scratch.path() + "/file";
    test::writeFileBytes(blocker, {'x'});
    // The user root is a plain file: no folder can be made under it.
    UserFolderManager& folders = UserFolderManager::instance();
    // The folder manager is a single shared instance, so the old root is kept and put back right
    // after the editor has opened. That happens ahead of the ASSERT below, which would leave the
    // test early and skip the restoring.
    const FilePath root = folders.getRootFolder(UserFolderManager::kUserRoot);
    folders.setRootFolder(FilePath(blocker, false), UserFolderManager::kUserRoot);
    EXPECT_NE(world.openEditor(), nullptr);
    folders.setRootFolder(root, UserFolderManager::kUserRoot);
    ASSERT_FALSE(world.boxes.texts.empty());
    // With a start position of 0, rfind can match only at the beginning, so this checks that the
    // warning starts with these words.
    EXPECT_EQ(world.boxes.texts.back().rfind("could not create the user presets folder ", 0), 0u)
        << world.boxes.texts.back();
    // The folder's path closes the message, and it is written with a trailing slash.
    EXPECT_EQ(world.boxes.texts.back().back(), '/');
}

TEST(EditorComponent, PopUpsAndPanelsFollowTheirMessages) {
    test::EditorWorld world;
    world.openEditor();
    SonavireUIManager& ui = *world.manager;
    DetachableWindowManager& windows = *ui.windowManager();

    // A second MIDI-learn message replaces the first panel.
    MidiMappingActionData action;
    ui.postMidiLearnMessage(action);
    test::runPendingMessages();
    juce::Component* first = world.editor->registry().findComponent("midi_learn");
    ASSERT_NE(first, nullptr);
    // Watches the first panel itself. Comparing addresses would not do, since a new panel could be
    // allocated where the old one was.
    const SafeComponentPtr firstWatch(first);
    ui.postMidiLearnMessage(action);
    test::runPendingMessages();
    EXPECT_TRUE(firstWatch.isDeleted());
    EXPECT_NE(world.editor->registry().findComponent("midi_learn"), nullptr);

    // Options: open on a page, switch page while open, toggle closes.
    ui.showOptionsDialog(window_mode::kShow, "About");
    // Both messages are queued before any is handled, so the first opens the dialog and the second
    // finds it open and changes its page.
    ui.showOptionsDialog(window_mode::kShow, "MIDI");
    test::runPendingMessages();
    DetachableWindowManager::Entry* options = windows.findEntryByName(optionsWindowTitle());
    ASSERT_NE(options, nullptr);
    auto* panel = dynamic_cast<SnvOptionsPanel*>(options->content.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->currentPageName(), "MIDI");
    EXPECT_NE(dynamic_cast<MidiPanel*>(panel->currentPage()), nullptr);
    ui.showOptionsDialog(window_mode::kToggle, {});
    test::runPendingMessages();
    // Closing empties the entry but leaves the entry in place, which is why the pointer found
    // earlier can still be read.
    EXPECT_EQ(options->content.get(), nullptr);

    // Note edit: another pair replaces the content in place, the same pair closes.
    std::vector<NoteEditParam> pairs;
    getNoteEditParams(pairs);
    // Nothing is open yet, so this toggle opens the window. The same mode then replaces the
    // content when the pair differs, and closes it when the pair is the one showing: pair 0 opens,
    // pair 1 takes its place, pair 1 again closes.
    ui.showNoteEditWindow(pairs[0], window_mode::kToggle, nullptr, 0);
    test::runPendingMessages();
    const auto titleOf = [](const NoteEditParam& pair) {
        return juce::String(NoteEditParam::getDisplayName(pair, "default"));
    };
    DetachableWindowManager::Entry* slot = windows.findEntryByName(titleOf(pairs[0]));
    ASSERT_NE(slot, nullptr);
    auto* noteEdit = dynamic_cast<FineTuneComponent*>(slot->content.get());
    ASSERT_NE(noteEdit, nullptr);
    // A parent of the main window means the panel is attached, not in a window of its own.
    EXPECT_EQ(noteEdit->getParentComponent(), &world.main());
    ui.showNoteEditWindow(pairs[1], window_mode::kToggle, noteEdit, 0);
    test::runPendingMessages();
    // Read through the entry found under the first pair's title: the replacement uses the same
    // slot rather than making a second one.
    auto* replaced = dynamic_cast<FineTuneComponent*>(slot->content.get());
    ASSERT_NE(replaced, nullptr);
    EXPECT_TRUE(replaced->pair() == pairs[1]);
    ui.showNoteEditWindow(pairs[1], window_mode::kToggle, replaced, 0);
    test::runPendingMessages();
    EXPECT_EQ(slot->content.get(), nullptr);

    // Sound recording closes another attached panel of the main slot.
    ui.showNoteEditWindow(pairs[2], window_mode::kShow, nullptr, 0);
    test::runPendingMessages();
    juce::Component* attached = windows.findEntryByName(titleOf(pairs[2]))->content.get();
    ASSERT_NE(attached, nullptr);
    // The panel is expected to be deleted by the next message, so it is watched through a pointer
    // that notices this instead of being touched directly.
    const SafeComponentPtr attachedWatch(attached);
    ui.showSoundRecordingWindow(window_mode::kToggle);
    test::runPendingMessages();
    EXPECT_TRUE(attachedWatch.isDeleted());
    ASSERT_NE(windows.findEntryByName("Sound Recording"), nullptr);
    EXPECT_EQ(windows.findEntryByName("Sound Recording")->content.get()->getParentComponent(), &world.main());

    // Freeze and preset manager open in windows of their own; "btn_edit" follows.
    ui.showPresetManagerWindow(window_mode::kToggle);
    test::runPendingMessages();
    DetachableWindowManager::Entry* presets = windows.findEntryByName("Preset Manager");
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(presets->detached);
    // The button has to follow the window although it was never clicked; the second toggle must
    // clear it again.
    EXPECT_TRUE(world.main().toolbar()->editButton()->getToggleState());
    ui.showPresetManagerWindow(window_mode::kToggle);
    test::runPendingMessages();
    EXPECT_EQ(presets->content.get(), nullptr);
    EXPECT_FALSE(world.main().toolbar()->editButton()->getToggleState());
}

TEST(EditorComponent, AParameterPopUpCoversItsAnchorsBalloonContainer) {
    test::EditorWorld world;
    world.openEditor();
    ParamEditPopupRequest request;
    // The button lies inside the main window, which lies inside the editor, and both carry the
    // IsBalloonContainer property when the editor opens. With two candidates the outer one wins.
    request.anchor = SafeComponentPtr(world.main().diapasonButton());
    world.manager->showParamEditPopup(request);
    test::runPendingMessages();
    juce::Component* holder = world.editor->registry().findComponent("param_edit_popup");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getParentComponent(), world.editor.get()) << "the outermost container";

    // Inside an inner container only, the pop-up covers that one.
    world.editor->getProperties().set("IsBalloonContainer", false);
    world.manager->showParamEditPopup(request);
    test::runPendingMessages();
    // Looked up by name again, because the earlier pointer belongs to the pop-up of the first
    // request.
    EXPECT_EQ(world.editor->registry().findComponent("param_edit_popup")->getParentComponent(), &world.main());
    // Marked again so that the last case differs from the first in its anchor alone.
    world.editor->getProperties().set("IsBalloonContainer", true);

    // A dead anchor: the editor.
    {
        // Destroyed at the closing brace, which leaves the request with an anchor that no longer
        // exists. The pop-up must then fall back to the editor.
        juce::Component gone;
        request.anchor = SafeComponentPtr(&gone);
    }
    world.manager->showParamEditPopup(request);
    test::runPendingMessages();
    EXPECT_EQ(world.editor->registry().findComponent("param_edit_popup")->getParentComponent(), world.editor.get());
}

TEST(EditorComponent, RandomisingShakesTheMainWindow) {
    test::EditorWorld world;
    world.openEditor();
    // The shake begins within the call: no messages are run before it is checked, and an argument
    // of zero still sets it off.
    world.manager->randomizeSound(0.0f);
    EXPECT_EQ(world.main().shakeCount(), 7);
    EXPECT_TRUE(world.main().isAnimating());
}

TEST(EditorComponent, EveryDefaultCommandKeyAnswersInTheEditor) {
    test::EditorWorld world;
    world.openEditor();
    struct Case {
        juce::KeyPress key;
        int command;
    };
    // These keys are not in the command manager's mappings, so the editor has to look them up
    // itself. Modifiers are part of the match: A alone and Alt+A give different commands, and A
    // with command and shift gives 0.
    const Case unlisted[] = {
        {juce::KeyPress('o'), kCmdMicrophones},
        {juce::KeyPress('a'), kCmdNoteEdit},
        {juce::KeyPress('z', juce::ModifierKeys::altModifier, 0), kCmdNoteEditNext},
        {juce::KeyPress('a', juce::ModifierKeys::altModifier, 0), kCmdNoteEditPrevious},
        {juce::KeyPress('r'), kCmdRandomize},
    };
    for (const Case& c : unlisted) EXPECT_EQ(EditorKeys::unlistedCommandForKey(c.key), c.command) << c.command;
    EXPECT_EQ(EditorKeys::unlistedCommandForKey(juce::KeyPress('k')), 0) << "listed: the key mappings have it";
    EXPECT_EQ(EditorKeys::unlistedCommandForKey(juce::KeyPress('a', juce::ModifierKeys::commandModifier |
                                                                         juce::ModifierKeys::shiftModifier, 0)),
              0);

    // Through the editor's key listener: O opens the microphones window,
    // R shakes, K (listed) toggles the keyboard.
    EditorKeys* keys = world.manager->editorKeys();
    ASSERT_NE(keys, nullptr);
    // A true result means the key was taken. The window opens through a posted message, so the
    // queue must run before the entry is looked up, whereas the shake after R is checked at once.
    EXPECT_TRUE(keys->keyPressed(juce::KeyPress('o'), world.editor.get()));
    test::runPendingMessages();
    ASSERT_NE(world.manager->windowManager()->findEntryByName("Sound Recording"), nullptr);
    EXPECT_NE(world.manager->windowManager()->findEntryByName("Sound Recording")->content.get(), nullptr);
    EXPECT_TRUE(keys->keyPressed(juce::KeyPress('r'), world.editor.get()));
    EXPECT_EQ(world.main().shakeCount(), 7);
    // The starting state is read, not assumed, since it comes from the stored preference; the key
    // only has to flip it.
    const bool shown = world.editor->keyboard() != nullptr;
    EXPECT_TRUE(keys->keyPressed(juce::KeyPress('k'), world.editor.get()));
    test::runPendingMessages();
    EXPECT_NE(world.editor->keyboard() != nullptr, shown);
}

}  // namespace
}  // namespace qndl
