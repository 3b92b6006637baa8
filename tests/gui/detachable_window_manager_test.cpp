// SPDX-License-Identifier: GPL-3.0-or-later
// Detachable panels: attach and detach cycles, panels that always float,
// closing and reopening in place, groups, renaming, panels that die in
// their window, and windows brought back onto a screen.
#include "gui/detachable_window_manager.h"
#include "gui/detached_window.h"
#include "tests/gui/support/gui_test_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Follows panels through the manager, which keeps an entry for a name even while no panel or
// window exists. The entry ties content, window, detached state and last window bounds together,
// and the tests read their results from it. Adding a panel puts it into the editor or a window,
// setAttached and dragDetach move it between them, and closing empties the entry but leaves the
// stored place for the next panel of that name. Windows go on the message loop, so a test must run
// the pending messages before it looks for their end.
TEST(DetachedWindowPlace, TitleBarComesBackOntoTheWorkArea) {
    struct Case {
        const char* what;
        juce::Rectangle<int> bounds;
        juce::Point<int> topLeft;
    };
    // Starts at y 30, so falling back to 0 instead of the area's own top would show.
    const juce::Rectangle<int> area(0, 30, 1280, 994);
    // A window that can be reached stays put. Otherwise the axes are corrected separately: at
    // (100, -500) y alone changes, at (-900, -500) x becomes 10 and y 30. The last one is wider
    // than the area and ends 20 px in from its corner on both axes.
    const Case cases[] = {
        {"on the screen stays", {100, 100, 300, 200}, {100, 100}},
        {"above the top: down to the top, x kept", {100, -500, 300, 200}, {100, 30}},
        {"off to the left: to the left edge", {-900, -500, 300, 200}, {10, 30}},
        {"too wide for the area: a little in", {-3000, 5000, 3000, 200}, {20, 50}},
    };
    for (const Case& c : cases) EXPECT_EQ(DetachedWindow::keepOnScreen(c.bounds, area), c.topLeft) << c.what;
}

class DetachTest : public testing::Test {
protected:
    DetachTest() { editor_.setSize(600, 400); }
    // The manager goes first, while the editor that holds attached panels still stands.
    ~DetachTest() override { manager_.reset(); }
    // Makes a panel to hand over to the manager, which deletes it when it closes it. The tests
    // must not use the pointer after that.
    juce::Component* panel(const juce::String& name, bool attachable = true) {
        auto* p = new juce::Component(name);
        p->setBounds(10, 20, 200, 100);
        // A panel marked like this has no place in the editor and opens in a window as soon as it
        // is added.
        if (!attachable) p->getProperties().set("attachable", false);
        return p;
    }

    test::GuiTestWorld world_;
    juce::Component editor_;
    std::unique_ptr<DetachableWindowManager> manager_ = std::make_unique<DetachableWindowManager>();
};

TEST_F(DetachTest, DetachAndAttachAgain) {
    juce::Component* presets = panel("presets");
    manager_->addComponent(presets, &editor_, -1, "main_slot", nullptr);
    DetachableWindowManager::Entry* entry = manager_->findEntryByName("presets");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(presets->getParentComponent(), &editor_);
    EXPECT_EQ(entry->window, nullptr);

    manager_->setAttached(presets, false);
    DetachedWindow* window = entry->window;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(entry->detached);
    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_EQ(window->getName(), "presets");
    EXPECT_EQ(window->getBackgroundColour().getARGB(), 0xffe0e0e0u);
    EXPECT_EQ(window->getTitleBarHeight(), 20);
    EXPECT_EQ(presets->getParentComponent(), window);
    EXPECT_EQ(window->getContentComponent(), presets);
    ASSERT_NE(window->getAttachButton(), nullptr);
    // The button's right edge is fixed at x 44, so its left edge depends on its width.
    EXPECT_EQ(window->getAttachButton()->getPosition(), juce::Point<int>(44 - window->getAttachButton()->getWidth(), 2));
    // The lookup takes the window as well as the panel inside it.
    EXPECT_EQ(manager_->findEntryForComponent(window), entry);
    window->setTopLeftPosition(300, 200);

    window->getAttachButton()->triggerClick();
    // triggerClick only posts the click. From here on window points to a deleted object, so the
    // checks go through entry.
    test::runPendingMessages();
    EXPECT_EQ(entry->window, nullptr);
    EXPECT_FALSE(entry->detached);
    EXPECT_EQ(presets->getParentComponent(), &editor_);
    // The bounds in the editor are those from before the detach, not the place inside the window.
    EXPECT_EQ(presets->getBounds(), juce::Rectangle<int>(10, 20, 200, 100));
    EXPECT_EQ(entry->windowBounds.getPosition(), juce::Point<int>(300, 200));

    manager_->setAttached(presets, false);  // back where it stood
    ASSERT_NE(entry->window, nullptr);
    EXPECT_EQ(entry->window->getPosition(), juce::Point<int>(300, 200));
    // Hiding keeps the window and the detached state, so showing needs no new window.
    manager_->hideAllWindows();
    EXPECT_FALSE(entry->window->isVisible());
    manager_->showAllWindows();
    EXPECT_TRUE(entry->window->isVisible());
}

TEST_F(DetachTest, NotAttachableOpensCentredThenAtItsStoredPlace) {
    // Centring needs the editor's place on the screen.
    editor_.addToDesktop(0);
    editor_.setTopLeftPosition(100, 100);
    manager_->addComponent(panel("options", false), &editor_, -1, {}, nullptr);
    DetachableWindowManager::Entry* entry = manager_->findEntryByName("options");
    ASSERT_NE(entry->window, nullptr);
    EXPECT_EQ(entry->window->getAttachButton(), nullptr);
    EXPECT_EQ(entry->window->getBounds().getCentre(), editor_.getScreenBounds().getCentre());
    entry->window->setTopLeftPosition(40, 60);
    const juce::Rectangle<int> stored = entry->window->getBounds();

    // The request comes from the window itself, which must not be deleted while its own method
    // runs.
    entry->window->closeButtonPressed();  // the panel goes now, the window on the loop
    EXPECT_EQ(entry->content.get(), nullptr);
    EXPECT_NE(entry->window, nullptr);
    test::runPendingMessages();
    EXPECT_EQ(entry->window, nullptr);
    // Closing does not attach the panel: the state stays for the next time it is opened.
    EXPECT_TRUE(entry->detached);

    // A new panel with the same name finds the old entry and takes over its window bounds instead
    // of being centred.
    manager_->addComponent(panel("options", false), &editor_, -1, {}, nullptr);
    ASSERT_NE(entry->window, nullptr);
    EXPECT_EQ(entry->window->getBounds(), stored);
    editor_.removeFromDesktop();
}

// Panels of one group share a place in the editor, so attaching one closes the one attached there.
// Closing deletes the panel but not its entry, which is why content reads null while
// findEntryByName still succeeds.
TEST_F(DetachTest, MainSlotClosesOnlyAttachedPanels) {
    juce::Component* first = panel("note_edit");
    juce::Component* floating = panel("recorder");
    manager_->addComponent(first, &editor_, -1, "main_slot", nullptr);
    manager_->addComponent(floating, &editor_, -1, "main_slot", nullptr);  // closes the first
    EXPECT_EQ(manager_->findEntryByName("note_edit")->content.get(), nullptr);
    manager_->setAttached(floating, false);
    juce::Component* third = panel("freeze");
    manager_->addComponent(third, &editor_, -1, "main_slot", nullptr);
    EXPECT_EQ(manager_->findEntryByName("recorder")->content.get(), floating);  // detached: left alone
    EXPECT_EQ(third->getParentComponent(), &editor_);
    // The rule holds for coming back as well as for being added.
    manager_->setAttached(floating, true);  // attaching closes the attached one
    EXPECT_EQ(manager_->findEntryByName("freeze")->content.get(), nullptr);
    EXPECT_EQ(floating->getParentComponent(), &editor_);
}

TEST_F(DetachTest, RenamingRetitlesAndADeadPanelTakesItsWindow) {
    juce::Component* a = panel("a");
    juce::Component* b = panel("b");
    manager_->addComponent(a, &editor_, -1, {}, nullptr);
    manager_->addComponent(b, &editor_, -1, {}, nullptr);
    manager_->setAttached(a, false);
    manager_->setAttached(b, false);
    a->setName("a renamed");
    // The entry keeps the name it was added under. Only the window's title follows the panel.
    EXPECT_EQ(manager_->findEntryByName("a")->window->getName(), "a renamed");

    DetachableWindowManager::Entry* entry = manager_->findEntryByName("b");
    // Turns null when the window is deleted, which a plain pointer could not tell.
    juce::Component::SafePointer<juce::Component> window(entry->window);
    // The panel is deleted from outside, without asking the manager, which has to notice it by
    // itself.
    delete b;
    EXPECT_NE(window.getComponent(), nullptr);  // never inside the deletion
    test::runPendingMessages();
    EXPECT_EQ(window.getComponent(), nullptr);
    EXPECT_EQ(entry->window, nullptr);
}

TEST_F(DetachTest, DragDetachesThenMovesTheWindow) {
    editor_.addToDesktop(0);
    editor_.setTopLeftPosition(100, 100);
    juce::Component* p = panel("presets");
    manager_->addComponent(p, &editor_, -1, {}, nullptr);
    // Positions are given in the panel's own coordinates, wherever the panel is at that moment.
    const auto drag = [&](juce::Point<float> at) { manager_->dragDetach(p, test::mouseEventOn(*p, at)); };
    drag({150.0f, 5.0f});  // the panel is at (110, 120) on the screen: the mouse at (260, 125)
    DetachableWindowManager::Entry* entry = manager_->findEntryForComponent(p);
    ASSERT_NE(entry->window, nullptr);
    EXPECT_TRUE(entry->detached);
    // The panel stays under the mouse: 260 - 150 = 110, and 125 - 5 less the 20 px title bar gives
    // 100.
    EXPECT_EQ(entry->window->getPosition(), juce::Point<int>(110, 100));
    EXPECT_EQ(p->getParentComponent(), entry->window);
    // Must be read before the drag, since the panel moves along with its window.
    const juce::Point<int> mouse = p->localPointToGlobal(juce::Point<int>(160, 15));
    drag({160.0f, 15.0f});  // the window moves with the mouse
    // The distance comes from the first drag, 150 across and 5 + 20 down, not from the new local
    // position.
    EXPECT_EQ(entry->window->getPosition(), mouse - juce::Point<int>(150, 25));
    editor_.removeFromDesktop();
}

}  // namespace
}  // namespace qndl
