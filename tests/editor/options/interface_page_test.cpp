// SPDX-License-Identifier: GPL-3.0-or-later
// The "General" page over the project's drawn layout: the tooltip switch
// and the keyboard-shortcut editor's window.
#include "editor/options/keyboard_shortcut_editor.h"
#include "editor/options/options_gui_panel.h"
#include "editor/options/options_interface_page.h"
#include "editor/ui_manager.h"
#include "gui/detachable_window_manager.h"
#include "gui/detached_window.h"
#include "tests/editor/editor_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Opens an editor and its options page, then clicks the page's buttons and checks what changes
// outside the page: the tooltip window, the stored preference and the detached window of the
// shortcut editor. Clicks go through the message queue, so click() runs the pending messages
// before a test looks at the result. The shortcut editor is looked up anew in the window manager,
// which holds it independently of the page. Both tests build a second page to show that the state
// lives elsewhere.
class InterfacePageTest : public ::testing::Test {
protected:
    // The editor is opened before the page is built; the tooltip test relies on a tooltip window
    // being there from the start.
    InterfacePageTest() {
        world.openEditor();
        page = std::make_unique<InterfaceOptionsPanel>(world.manager.get());
    }
    // The page goes while the world and its manager still exist. A test may have reset it already,
    // which makes this a no-op.
    ~InterfacePageTest() override { page.reset(); }
    void click(juce::Button& button) {
        button.triggerClick();
        test::runPendingMessages();
    }
    juce::PropertySet& preferences() { return *world.manager->services()->preferences; }
    DetachableWindowManager& windows() { return *world.manager->windowManager(); }
    // Gives null both when no entry has the name and when the entry holds no shortcut editor. The
    // second case matters after closing, where the entry stays but its content is gone.
    KMEditor* openShortcutEditor() {
        const DetachableWindowManager::Entry* entry = windows().findEntryByName(KMEditor::kWindowName);
        return entry != nullptr ? dynamic_cast<KMEditor*>(entry->content.get()) : nullptr;
    }

    test::EditorWorld world;
    std::unique_ptr<InterfaceOptionsPanel> page;
};

TEST_F(InterfacePageTest, TheTooltipSwitchTurnsTheTooltipWindowOnAndOff) {
    GuiSubPanel& block = page->guiPanel();
    // With a stored value the next check would no longer test the default.
    ASSERT_FALSE(preferences().containsKey("Tooltips"));
    EXPECT_TRUE(block.tooltipsToggle().getToggleState()) << "tooltips are on without a preference";
    ASSERT_NE(world.manager->tooltipWindow(), nullptr);
    // A SafePointer turns null when its component is deleted, so the later check tells a destroyed
    // window from a hidden one.
    const juce::Component::SafePointer<juce::TooltipWindow> shown(world.manager->tooltipWindow());
    shown->displayTip({100, 100}, "a tip");

    click(block.tooltipsToggle());
    EXPECT_FALSE(block.tooltipsToggle().getToggleState());
    EXPECT_EQ(shown.getComponent(), nullptr) << "the tip goes with its window";
    EXPECT_EQ(world.manager->tooltipWindow(), nullptr);
    EXPECT_EQ(preferences().getValue("Tooltips"), "0");
    click(block.tooltipsToggle());
    EXPECT_TRUE(block.tooltipsToggle().getToggleState());
    EXPECT_NE(world.manager->tooltipWindow(), nullptr);
    EXPECT_EQ(preferences().getValue("Tooltips"), "1");
    // Built while the first page still exists, so the toggle has to take its state from outside
    // that page.
    InterfaceOptionsPanel again(world.manager.get());
    EXPECT_TRUE(again.guiPanel().tooltipsToggle().getToggleState()) << "a new page shows the state in force";
}

TEST_F(InterfacePageTest, TheShortcutEditorOpensOnceInItsOwnWindow) {
    juce::KeyPressMappingSet& keys = *world.manager->commandManager()->getKeyMappings();
    // createXml(true) writes just the differences from the default keys, so no child elements
    // means that the defaults are in force.
    ASSERT_EQ(keys.createXml(true)->getNumChildElements(), 0) << "no preference keeps the default keys";
    XUIButton& button = page->guiPanel().keyMapButton();
    click(button);
    KMEditor* editor = openShortcutEditor();
    ASSERT_NE(editor, nullptr);
    // Compares addresses: an editor working on a copy would show the same keys but leave the
    // commands unchanged.
    EXPECT_EQ(&editor->keyMappingEditor().getMappings(), &keys) << "changes go straight to the command keys";
    // The tree is a child of JUCE's key mapping component and has no accessor here, so it is
    // searched for by type. Without a tree rows stays 0 and the check fails.
    int rows = 0;
    for (juce::Component* child : editor->keyMappingEditor().getChildren())
        if (auto* tree = dynamic_cast<juce::TreeView*>(child)) rows = tree->getNumRowsInTree();
    EXPECT_GT(rows, 0) << "the commands are listed";
    DetachableWindowManager::Entry* entry = windows().findEntryByName(KMEditor::kWindowName);
    ASSERT_NE(entry->window, nullptr);
    EXPECT_EQ(entry->window->getName(), KMEditor::kWindowName);
    click(button);
    EXPECT_EQ(openShortcutEditor(), editor) << "a second click changes nothing";

    // Moves the window off its opening place; without this, a window reopened at the default
    // position would pass the later check too.
    entry->window->setTopLeftPosition(entry->window->getX() + 30, entry->window->getY() + 20);
    test::runPendingMessages();
    const juce::Rectangle<int> place = entry->window->getBounds();
    entry->window->closeButtonPressed();
    test::runPendingMessages();
    EXPECT_EQ(openShortcutEditor(), nullptr);
    click(button);
    ASSERT_NE(openShortcutEditor(), nullptr) << "after closing the button opens a new one";
    ASSERT_NE(entry->window, nullptr);
    // The entry pointer from before the closing is used again, so the entry must survive it.
    // Position alone is compared, not size.
    EXPECT_EQ(entry->window->getPosition(), place.getPosition()) << "at the old place";

    // Escape closes the window, and the button works again.
    page.reset();
    EXPECT_NE(openShortcutEditor(), nullptr) << "the editor outlives the page";
    // Calls the key handler directly, so the test does not depend on which component has keyboard
    // focus.
    EXPECT_TRUE(openShortcutEditor()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    test::runPendingMessages();
    EXPECT_EQ(openShortcutEditor(), nullptr);
    page = std::make_unique<InterfaceOptionsPanel>(world.manager.get());
    click(page->guiPanel().keyMapButton());
    EXPECT_NE(openShortcutEditor(), nullptr);
}

}  // namespace
}  // namespace qndl
