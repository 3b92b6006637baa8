// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar in an open editor: which command each click invokes, the
// long press, the freeze pop-up, the A/B buttons and the revert.
#include "editor/ab_compare.h"
#include "editor/freeze_filter.h"
#include "editor/toolbar/big_toolbar.h"
#include "editor/toolbar/presets_menu_button.h"
#include "editor/toolbar/toolbar_logo.h"
#include "tests/editor/editor_world.h"

#include <gtest/gtest.h>

#include <vector>

namespace qndl {
namespace {

// The fixture opens an editor and registers a listener with its command manager, so that a test
// can compare what a toolbar click invoked. A click goes straight to the toolbar's handler with
// chosen modifiers and a held time, then pending messages run before the recorded ids are read.
// The other tests look at the effects instead: the freeze filter, the values in the Aup, or the
// presets button after a broadcast or a few animation ticks.
struct InvokedCommands : juce::ApplicationCommandManagerListener {
    void applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info) override {
        ids.push_back(info.commandID);
    }
    void applicationCommandListChanged() override {}
    std::vector<int> ids;
};

class BigToolbarTest : public ::testing::Test {
protected:
    BigToolbarTest() {
        env.openEditor();
        toolbar = env.main().toolbar();
        env.manager->commandManager()->addListener(&invoked);
    }
    // The listener is taken off while both it and the command manager still exist; the members are
    // destroyed after this body, invoked before env.
    ~BigToolbarTest() override { env.manager->commandManager()->removeListener(&invoked); }

    // The ids are emptied first, so the result holds this click's commands alone, in the order
    // they came. Running the messages also catches commands that are invoked later than the click
    // itself.
    std::vector<int> click(const char* id, const juce::ModifierKeys& mods, int heldMs = 0) {
        invoked.ids.clear();
        toolbar->handleClick(toolbar->button(id), mods, heldMs);
        test::runPendingMessages();
        return invoked.ids;
    }

    test::EditorWorld env;
    BigToolbar* toolbar = nullptr;
    InvokedCommands invoked;
};

TEST_F(BigToolbarTest, EachClickInvokesItsCommand) {
    ASSERT_NE(toolbar, nullptr);
    const juce::ModifierKeys plain;
    const juce::ModifierKeys popup(juce::ModifierKeys::rightButtonModifier);
    struct Case {
        const char* button;
        juce::ModifierKeys mods;
        int held;
        std::vector<int> commands;
    };
    // A plain click on btn_back held for 600 gives the same command as its popup click, 13110,
    // while a short one gives 13108. Undo invokes one command either way.
    const Case cases[] = {
        {"btn_back", plain, 0, {13108}},     {"btn_back", popup, 0, {13110}},
        {"btn_back", plain, 600, {13110}},   {"btn_forward", plain, 0, {13107}},
        {"btn_forward", popup, 0, {13109}},  {"btn_undo", plain, 0, {13120}},
        {"btn_undo", popup, 0, {13120}},     {"btn_redo", popup, 0, {13121}},
        {"btn_ab_copy", plain, 0, {13123}},  {"btn_ab_switch", plain, 0, {13122}},
        {"btn_back", juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier),
         0, {}},  // MIDI learn: no command
    };
    // Whole lists are compared, so a click that invokes its command twice, or a second one
    // besides, fails too.
    for (const Case& c : cases)
        EXPECT_EQ(click(c.button, c.mods, c.held), c.commands) << c.button << " " << c.held;
}

TEST_F(BigToolbarTest, FreezePopupFlipsTheFilterAndABButtonsStartOff) {
    ASSERT_NE(toolbar, nullptr);
    FreezeFilter& freeze = *env.manager->freezeFilter();
    // The filter's state is read, not assumed, and the checks below are relative to it.
    const bool before = freeze.isEnabled();
    EXPECT_EQ(toolbar->button("btn_freeze")->getToggleState(), before);
    click("btn_freeze", juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(freeze.isEnabled(), !before);
    EXPECT_EQ(toolbar->button("btn_freeze")->getToggleState(), !before);
    EXPECT_FALSE(toolbar->button("btn_ab_copy")->getToggleState());
    EXPECT_FALSE(toolbar->button("btn_ab_switch")->getToggleState());
}

TEST_F(BigToolbarTest, TheLogoLiesOnTopOfTheButtonsInItsFirstStateAndIgnoresChanges) {
    ASSERT_NE(toolbar, nullptr);
    LogoSection* logo = toolbar->logo();
    ASSERT_NE(logo, nullptr);
    // The last child is the frontmost one in JUCE.
    EXPECT_EQ(toolbar->getIndexOfChildComponent(logo), toolbar->getNumChildComponents() - 1);
    EXPECT_TRUE(logo->isVisible());
    EXPECT_EQ(logo->getState(), 0);
    ParamGroupMask all;
    all.setGroup(group::kAll);
    env.manager->broadcastParamChanges(all);
    EXPECT_EQ(logo->getState(), 0);
}

TEST_F(BigToolbarTest, ThePresetsButtonPopupRevertsToTheLibraryVersion) {
    ASSERT_NE(toolbar, nullptr);
    float stored = 0.0f;
    {
        // The block ends before the click, so the revert does not run while the test holds the
        // lock.
        AupLock lock(env.aup(), aup_level::kValues);
        stored = env.aup().userValues().reverbDuration;
        // Adding 1 makes the value differ from the library's whatever that is: a stored 2.0
        // becomes 3.0 and has to come back as 2.0.
        env.aup().userValues().reverbDuration = stored + 1.0f;
    }
    click("btn_preset", juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    AupLock lock(env.aup(), aup_level::kValues);
    EXPECT_EQ(env.aup().userValues().reverbDuration, stored);
}

}  // namespace
}  // namespace qndl

namespace qndl {
namespace {

TEST_F(BigToolbarTest, ThePresetsButtonTellsPlainModifiedAndNotInTheLibrary) {
    ASSERT_NE(toolbar, nullptr);
    PresetsMenuButton* button = toolbar->presetsButton();
    ASSERT_NE(button, nullptr);
    const juce::String name = button->getButtonText();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(button->textFont.isItalic());  // an untouched library preset

    {
        AupLock lock(env.aup(), aup_level::kValues);
        env.aup().presetInfo().name = "Not there";
    }
    // Writing the name into the Aup does not redraw the button, so the change is announced with
    // the preset info group.
    env.manager->broadcastParamChanges([] {
        ParamGroupMask m;
        m.setGroup(group::kPresetInfo);
        return m;
    }());
    EXPECT_EQ(button->getButtonText(), "Not there");
    EXPECT_TRUE(button->textFont.isItalic());
}

TEST_F(BigToolbarTest, TheStatusPictureFadesWithTheEngine) {
    ASSERT_NE(toolbar, nullptr);
    PresetsMenuButton& button = *toolbar->presetsButton();
    // Sets the three flags together under one lock, so a tick cannot see half of a change.
    const auto setStatus = [&](bool pending, bool done) {
        AupLock lock(env.aup(), aup_level::kStatus);
        env.aup().engineStatus().updatePending = pending;
        env.aup().engineStatus().updating = false;
        env.aup().engineStatus().updateDone = done;
    };
    setStatus(true, false);
    button.animationTick();
    EXPECT_TRUE(button.showsForbidden());
    EXPECT_FLOAT_EQ(button.statusOpacity(), 0.4f);
    // One tick gave 0.4 and four give 1.0; at an even step of 0.4 the fourth would be 1.6, so the
    // opacity has to stop at full.
    for (int i = 0; i < 3; ++i) button.animationTick();
    EXPECT_FLOAT_EQ(button.statusOpacity(), 1.0f);
    setStatus(false, true);
    button.animationTick();
    EXPECT_FALSE(button.showsForbidden());
    EXPECT_FLOAT_EQ(button.statusOpacity(), 0.9f);
    // With the tick above this makes thirteen. Even steps of 0.1 from 1.0 need ten, so the extra
    // ticks check that the opacity stays at 0.
    for (int i = 0; i < 12; ++i) button.animationTick();
    EXPECT_FLOAT_EQ(button.statusOpacity(), 0.0f);
}

}  // namespace
}  // namespace qndl
