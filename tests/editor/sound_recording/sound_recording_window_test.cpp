// SPDX-License-Identifier: GPL-3.0-or-later
// The sound recording window in the open editor: its mode buttons with the
// host gesture on the Output Mode, the lower panel by mode, the microphone
// switches, the keys that close it, opening by key and command in the main
// slot, and the detach strip moving the same component.
#include "editor/sound_recording/sound_recording_window.h"

#include "editor/editor_keys.h"
#include "gui/detachable_window_manager.h"
#include "gui/detached_window.h"
#include "tests/editor/sound_recording/placement_rig.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// The fixture opens an editor, asks the manager for the recording window and runs the pending
// messages, so a test starts with the window shown. The component is looked up afresh by its title
// at each use, and a null result is how the tests see that it has closed. Tests either write the
// output mode into the Aup and broadcast the change, or call the component's handlers directly,
// then read back buttons, panels and the recorded host calls. Opening and closing take effect
// through messages, so runPendingMessages comes before those checks.
constexpr const char* kTitle = "Sound Recording";

class SoundRecordingWindowTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes gtest skip the test body, so the tests may use window()
    // without checking it first.
    void SetUp() override {
        ASSERT_NE(world.openEditor(), nullptr);
        world.manager->showSoundRecordingWindow(window_mode::kShow);
        test::runPendingMessages();
        ASSERT_NE(window(), nullptr);
    }
    DetachableWindowManager::Entry* entry() { return world.manager->windowManager()->findEntryByName(kTitle); }
    // Gives null both when no entry has the title and when the entry's content is of another type,
    // so a non-null check covers both.
    SoundRecordingComponent* window() {
        DetachableWindowManager::Entry* e = entry();
        return e == nullptr ? nullptr : dynamic_cast<SoundRecordingComponent*>(e->content.get());
    }
    // Changes the mode without touching a button, the way a change from elsewhere would arrive.
    // The inner block releases the lock before the broadcast, so the listeners run without this
    // function holding it.
    void setMode(int mode) {
        {
            const AupLock lock(world.aup(), aup_level::kAll);
            world.aup().userValues().outputMode = mode;
        }
        ParamGroupMask groups;
        groups.setGroup(66);
        world.manager->broadcastParamChanges(groups);
    }
    int mode() {
        const AupLock lock(world.aup(), aup_level::kAll);
        return world.aup().userValues().outputMode;
    }
    // A reference to the recording itself, so a test can clear it just before the action it wants
    // to observe.
    std::vector<std::string>& gestures() { return world.world.processor.hostAutomation->calls; }

    test::EditorWorld world;
};

TEST_F(SoundRecordingWindowTest, ModesLightTheirButtonAndShowTheLowerPanelForMicrophones) {
    struct Case {
        int mode;
        bool mics, binaural, lower;
    };
    // Mode 3 lights the microphone button and shows the lower panel, 4 lights the binaural button,
    // 1 and 2 light neither. Going from 3 to 4 also checks that the first button goes out and the
    // panel hides again.
    for (const Case& c : {Case{3, true, false, true}, Case{4, false, true, false}, Case{1, false, false, false},
                          Case{2, false, false, false}}) {
        setMode(c.mode);
        EXPECT_EQ(window()->micModeButton().getToggleState(), c.mics) << c.mode;
        EXPECT_EQ(window()->micModeButton().getOption(), c.mics ? 1 : 0) << c.mode;
        EXPECT_EQ(window()->binauralModeButton().getToggleState(), c.binaural) << c.mode;
        EXPECT_EQ(window()->lowerPanel().isVisible(), c.lower) << c.mode;
        EXPECT_TRUE(window()->placementPanel().isVisible());
    }
}

TEST_F(SoundRecordingWindowTest, AModeButtonWritesTellsTheHostAndAnnouncesEvenWhenLit) {
    // The mode is already 3 before the click, so the click changes no value. The log is created
    // after this broadcast and counts just what the click announces.
    setMode(3);
    test::AnnouncementLog log(world.manager.get());
    gestures().clear();
    // Shown wrongly: the window's own announcement puts it right.
    window()->micModeButton().setToggleState(false, juce::dontSendNotification);
    window()->buttonClicked(&window()->micModeButton());
    EXPECT_EQ(mode(), 3);
    EXPECT_EQ(gestures(), (std::vector<std::string>{"begin 87", "value 87", "end 87"}));
    EXPECT_EQ(log.count(group::kAllButStatusFigures), 1);
    EXPECT_TRUE(window()->micModeButton().getToggleState());

    // Without clearing, the second comparison would see six calls instead of three.
    gestures().clear();
    window()->buttonClicked(&window()->binauralModeButton());
    EXPECT_EQ(mode(), 4);
    EXPECT_EQ(gestures(), (std::vector<std::string>{"begin 87", "value 87", "end 87"}));
    EXPECT_TRUE(window()->binauralModeButton().getToggleState());
    EXPECT_FALSE(window()->lowerPanel().isVisible());
    // The placement panel's model has followed within the click; no messages are run in between.
    EXPECT_EQ(window()->placementPanel().positionsModel().outputClass, 2);
}

TEST_F(SoundRecordingWindowTest, GroupNinetyTwoReevaluatesTheLowerPanel) {
    setMode(3);
    // Mode 3 wants the panel visible, so hiding it by hand makes a wrong state that a reevaluation
    // has to correct.
    window()->lowerPanel().setVisible(false);
    ParamGroupMask lid;
    lid.setGroup(39);  // a leaf of 92
    world.manager->broadcastParamChanges(lid);
    EXPECT_TRUE(window()->lowerPanel().isVisible());
    // Hidden once more as the counter-check: group 40 has to leave the wrong state alone, which
    // shows that the correction above came from group 39 and not from just any broadcast.
    window()->lowerPanel().setVisible(false);
    ParamGroupMask other;
    other.setGroup(40);
    world.manager->broadcastParamChanges(other);
    EXPECT_FALSE(window()->lowerPanel().isVisible());
}

TEST_F(SoundRecordingWindowTest, TheRackAndCompensationSwitchesDriveTheirParameters) {
    setMode(3);
    SRLowerPanel& lower = window()->lowerPanel();
    for (int i = 0; i < 5; ++i) {
        // The path is element i of 88, then child 91; the third microphone, for example, is 88,
        // element 2, child 91.
        const ParamRef expected = ParamRef(88).withElement(static_cast<unsigned>(i)).withChild(91);
        EXPECT_TRUE(lower.micRack().micButton(i).getParam() == expected) << i;
        EXPECT_EQ(lower.micRack().micButton(i).getOptionCount(), 2);
    }
    EXPECT_TRUE(lower.levelCompensationButton().getParam() == ParamRef(89));
    EXPECT_TRUE(lower.delayCompensationButton().getParam() == ParamRef(90));
    EXPECT_TRUE(lower.levelCompensationButton().isAlwaysOnTop());
    // A microphone switched on shows in the placement views.
    XUIParamButton& third = lower.micRack().micButton(2);
    // The starting state is read, not assumed: a switch at option 1 has to store 0 after the
    // click, any other 1.
    const bool was = third.getOption() == 1;
    third.buttonClicked(&third);
    int enabled = -1;
    ASSERT_TRUE(ParamRef::getInt(third.getParam(), &world.aup(), &enabled));
    EXPECT_EQ(enabled, was ? 0 : 1);
}

TEST_F(SoundRecordingWindowTest, PlainEscapeAndTheExitClose) {
    for (const juce::ModifierKeys mods : {juce::ModifierKeys(juce::ModifierKeys::shiftModifier),
                                          juce::ModifierKeys(juce::ModifierKeys::ctrlModifier)})
        EXPECT_FALSE(window()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, mods, 0)));
    EXPECT_FALSE(window()->keyPressed(juce::KeyPress('x')));
    // Lets a close that was posted despite the false results take effect before the window is
    // looked up.
    test::runPendingMessages();
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    test::runPendingMessages();
    EXPECT_EQ(window(), nullptr);

    world.manager->showSoundRecordingWindow(window_mode::kShow);
    test::runPendingMessages();
    ASSERT_NE(window(), nullptr);
    window()->buttonClicked(&window()->exitButton());
    test::runPendingMessages();
    EXPECT_EQ(window(), nullptr);
}

TEST_F(SoundRecordingWindowTest, KeyOAndTheCommandToggleItInTheMainSlot) {
    // SetUp left the window open, so it is closed first and the key starts from the closed state.
    window()->buttonClicked(&window()->exitButton());
    test::runPendingMessages();
    ASSERT_EQ(window(), nullptr);
    EditorKeys* keys = world.manager->editorKeys();
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->keyPressed(juce::KeyPress('o'), world.editor.get()));
    test::runPendingMessages();
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(entry()->window, nullptr);  // attached
    // isParentOf accepts any depth of nesting, so the test does not depend on which child of the
    // editor holds the slot.
    EXPECT_TRUE(world.editor->isParentOf(window()));
    EXPECT_TRUE(keys->keyPressed(juce::KeyPress('o'), world.editor.get()));
    test::runPendingMessages();
    EXPECT_EQ(window(), nullptr);
    // The command goes through the same two steps as the key: the first call opens the window, the
    // second closes it.
    EXPECT_TRUE(world.manager->invokeCommand(13114));
    test::runPendingMessages();
    EXPECT_NE(window(), nullptr);
    EXPECT_TRUE(world.manager->invokeCommand(13114));
    test::runPendingMessages();
    EXPECT_EQ(window(), nullptr);
}

TEST_F(SoundRecordingWindowTest, TheStripDetachesTheSameComponentAndChildrenStackInOrder) {
    SoundRecordingComponent* shown = window();
    // JUCE keeps children in back-to-front order, so comparing the whole list checks the stacking
    // as well as the set of children.
    const std::vector<juce::Component*> expected = {&shown->micModeButton(), &shown->binauralModeButton(),
                                                    &shown->exitButton(),    &shown->detachButton(),
                                                    &shown->lowerPanel(),    &shown->placementPanel()};
    std::vector<juce::Component*> children;
    for (juce::Component* child : shown->getChildren()) children.push_back(child);
    EXPECT_EQ(children, expected);
    EXPECT_TRUE(static_cast<bool>(shown->getProperties()["IsBalloonContainer"]));

    world.editor->addToDesktop(0);
    DetachButton& strip = shown->detachButton();
    // One drag event is enough to detach; no mouse-down or mouse-up is sent.
    strip.mouseDrag(test::mouseAt(strip, {100.0f, 6.0f}));
    ASSERT_NE(entry(), nullptr);
    EXPECT_NE(entry()->window, nullptr);
    EXPECT_TRUE(strip.isContentDetached());
    // The same pointer as before the drag shows that the component was moved into the new window
    // and not built again.
    EXPECT_EQ(window(), shown);
    world.editor->removeFromDesktop();
}

}  // namespace
}  // namespace qndl
