// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter freeze panel over the UI manager's freeze tree: the places
// of its rows and buttons, greyed rows under a ticked ancestor, the three
// buttons over a store in memory, rows holding their own node where ids
// repeat, and Escape and the command that show and hide its window.
#include "editor/commands.h"
#include "editor/effects/freeze_panel.h"
#include "editor/freeze_filter.h"
#include "gui/detachable_window_manager.h"
#include "gui/detached_window.h"
#include "gui/xui_description.h"
#include "tests/editor/editor_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Runs a freeze panel that the fixture builds directly on the editor, and compares it with the
// freeze tree that the UI manager owns. Clicks are handed to the panel as callbacks, and their
// effect is read from two sides: the selected flags of the nodes and the state of the row buttons.
// Because the tree lives in the manager and not in the panel, its selection is cleared before and
// after each test. The default selection goes into a string in memory. The last test drops this
// panel and looks at the one that the command opens in a window.
class MemoryFreezeStore : public FreezePreferenceStore {
public:
    juce::String loadFreezeText() const override { return text; }
    void storeFreezeText(const juce::String& t) override { text = t; }
    juce::String text;
};

class FreezePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(world.openEditor(), nullptr);
        // Clearing comes before the panel is made, so the panel starts over a tree with nothing
        // ticked.
        FreezeFilter::clearSelection(root());
        panel = std::make_unique<FreezeFilterComponent>(
            world.editor.get(), world.manager->layout()->getRootElement().findSection("freeze_filter", true, false),
            &store);
    }
    void TearDown() override { FreezeFilter::clearSelection(root()); }
    FreezeFilterNode& root() { return world.manager->freezeFilter()->root(); }
    // Looks up a group directly under the root, then a child inside that group. The group is
    // needed because an id such as DIAP occurs under both MISC and TUN.
    FreezeFilterNode& node(const char* group, const char* child = nullptr) {
        FreezeFilterNode* found = root().findChild(group);
        if (found != nullptr && child != nullptr) found = found->findChild(child);
        EXPECT_NE(found, nullptr) << group;
        return *found;
    }
    // Rows are found by the address of the node and not by its id, so nodes with equal ids stay
    // apart.
    juce::ToggleButton& row(FreezeFilterNode& n) {
        juce::ToggleButton* button = panel->rowOf(&n);
        EXPECT_NE(button, nullptr) << n.id;
        return *button;
    }
    // Calls the listener directly, past the button's own click handling. The button does not flip
    // its toggle state by itself, so a tick that a test reads afterwards was set by the panel.
    void click(juce::Button& button) { panel->buttonClicked(&button); }
    // Rows other than the root's: (enabled, ticked) counts.
    std::pair<int, int> enabledAndTicked() const {
        int enabled = 0, ticked = 0;
        // The root's row is in this list as well and is counted with the others; each bool adds 0
        // or 1.
        for (const auto& r : panel->getRows()) {
            enabled += r.button->isEnabled();
            ticked += r.button->getToggleState();
        }
        return {enabled, ticked};
    }

    // Members are destroyed in reverse order, so the panel goes before the store and the world it
    // points to.
    test::EditorWorld world;
    MemoryFreezeStore store;
    std::unique_ptr<FreezeFilterComponent> panel;
};

TEST_F(FreezePanelTest, IntroRowsAndButtonsSitAtTheirPlaces) {
    EXPECT_EQ(panel->getWidth(), 520);
    EXPECT_EQ(panel->getHeight(), 300);
    EXPECT_EQ(panel->intro()->getBounds(), juce::Rectangle<int>(10, 3, 500, 44));
    EXPECT_EQ(panel->intro()->getText(), FreezeFilterComponent::kIntroText);
    EXPECT_EQ(row(root()).getBounds(), juce::Rectangle<int>(10, 43, 150, 20));
    EXPECT_EQ(row(root()).getButtonText(), root().label);
    struct Place {
        const char* id;
        int x, y;
    };
    // Starts at 1 for the root's row; each group below adds itself and its children.
    size_t count = 1;
    for (const Place& p : {Place{"MISC", 10, 70}, Place{"TREMO", 10, 170}, Place{"OUTPUT", 181, 60},
                           Place{"WAH", 181, 100}, Place{"ACTION", 181, 220}, Place{"REVERB", 347, 80},
                           Place{"LIMIT", 347, 170}}) {
        FreezeFilterNode& group = node(p.id);
        EXPECT_EQ(row(group).getBounds(), juce::Rectangle<int>(p.x, p.y - 2, 150, 20)) << p.id;
        // A property that was never set reads as a void var, which converts to false, so a missing
        // one fails here.
        EXPECT_TRUE(row(group).getProperties()["bold_font"]) << p.id;
        int y = p.y;
        for (FreezeFilterNode& child : group.children) {
            // Children follow in tree order, 16 pixels apart. For TREMO at y 170 the group's row
            // has its top at 168 and the first child's at 184.
            y += 16;
            EXPECT_EQ(row(child).getBounds(), juce::Rectangle<int>(p.x, y - 2, 150, 20)) << child.id;
            EXPECT_TRUE(row(child).getProperties()["small_tick"]) << child.id;
        }
        count += 1 + group.children.size();
    }
    // The equal total shows that no row exists beyond the root, the listed groups and their
    // children.
    EXPECT_EQ(panel->getRows().size(), count);
    EXPECT_EQ(panel->rowOf(&node("TUN")), nullptr) << "the tuning group has no row";
    EXPECT_EQ(panel->clearAll()->getBounds(), juce::Rectangle<int>(10, 270, 130, 20));
    EXPECT_EQ(panel->setAsDefault()->getBounds(), juce::Rectangle<int>(240, 270, 130, 20));
    EXPECT_EQ(panel->resetToDefault()->getBounds(), juce::Rectangle<int>(380, 270, 130, 20));
}

TEST_F(FreezePanelTest, ATickedAncestorGreysItsRowsAndKeepsTheirTicks) {
    const int rows = static_cast<int>(panel->getRows().size());
    FreezeFilterNode& tremolo = node("TREMO");
    FreezeFilterNode& depth = tremolo.children.front();
    click(row(depth));
    EXPECT_TRUE(depth.selected);
    click(row(tremolo));
    // Only the children of TREMO are greyed, not TREMO itself; the two ticks are TREMO and its
    // first child.
    EXPECT_EQ(enabledAndTicked(), std::make_pair(rows - static_cast<int>(tremolo.children.size()), 2));
    for (FreezeFilterNode& child : tremolo.children) EXPECT_FALSE(row(child).isEnabled());
    EXPECT_TRUE(row(node("WAH").children.front()).isEnabled());

    click(row(root()));
    // The three ticks are the root, TREMO and its first child: greying a row leaves its tick
    // alone.
    EXPECT_EQ(enabledAndTicked(), std::make_pair(1, 3)) << "only the root's row stays enabled";
    click(row(root()));
    click(row(tremolo));
    // With both ancestors unticked every row is enabled again, and the child's tick is the one
    // left.
    EXPECT_EQ(enabledAndTicked(), std::make_pair(rows, 1));
    EXPECT_TRUE(row(depth).getToggleState());
}

TEST_F(FreezePanelTest, ClearSetAsDefaultAndResetToDefault) {
    // Set on the node itself, to show that clearing covers the whole tree and not just the nodes
    // with rows.
    node("TUN").selected = true;  // no row
    click(row(node("REVERB")));
    click(*panel->clearAll());
    EXPECT_FALSE(node("TUN").selected);
    EXPECT_EQ(enabledAndTicked().second, 0);

    click(row(node("LIMIT")));
    click(*panel->resetToDefault());
    EXPECT_FALSE(node("LIMIT").selected) << "no stored selection: nothing ticked";

    click(row(node("LIMIT")));
    click(row(node("WAH").children.back()));
    click(*panel->setAsDefault());
    EXPECT_TRUE(store.text.isNotEmpty());
    // After storing, one stored tick is removed and a new one is added, so the reset has to
    // restore LIMIT and also clear the root.
    click(row(node("LIMIT")));
    click(row(root()));
    click(*panel->resetToDefault());
    EXPECT_TRUE(node("LIMIT").selected);
    EXPECT_TRUE(node("WAH").children.back().selected);
    EXPECT_FALSE(root().selected);
    EXPECT_EQ(enabledAndTicked().second, 2);
}

TEST_F(FreezePanelTest, TheDiapasonRowTicksItsOwnNode) {
    FreezeFilterNode& misc = node("MISC", "DIAP");
    FreezeFilterNode& tuning = node("TUN", "DIAP");
    ASSERT_NE(&misc, &tuning);
    click(row(misc));
    EXPECT_EQ(row(misc).getButtonText(), "Diapason");
    EXPECT_TRUE(misc.selected);
    EXPECT_FALSE(tuning.selected);
    // Now the other DIAP is ticked behind the panel's back. A row that looked up its node by id
    // could show that tick after the click below; this one has to show its own node's.
    tuning.selected = true;
    click(*panel->setAsDefault());
    click(row(misc));
    EXPECT_FALSE(misc.selected);
    EXPECT_FALSE(row(misc).getToggleState());
}

TEST_F(FreezePanelTest, EscapeAndTheCommandShowAndHideTheWindow) {
    panel.reset();
    // Gives the content only while its window exists and is visible, so null stands for closed and
    // for hidden alike.
    const auto window = [this]() -> juce::Component* {
        DetachableWindowManager::Entry* entry = world.manager->windowManager()->findEntryByName("Freeze Parameters");
        return entry != nullptr && entry->window != nullptr && entry->window->isVisible() ? entry->content.get()
                                                                                            : nullptr;
    };
    ASSERT_TRUE(world.manager->invokeCommand(kCmdParameterFreeze));
    test::runPendingMessages();
    auto* shown = dynamic_cast<FreezeFilterComponent*>(window());
    ASSERT_NE(shown, nullptr);
    // Escape counts only without modifiers here, whereas the MIDI-learn panel also closes on
    // Shift+Escape.
    EXPECT_FALSE(shown->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(shown->keyPressed(juce::KeyPress('a')));
    EXPECT_TRUE(shown->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    test::runPendingMessages();
    EXPECT_EQ(window(), nullptr);
    // The command toggles: it shows the window when it is hidden, and the next call hides it
    // again.
    ASSERT_TRUE(world.manager->invokeCommand(kCmdParameterFreeze));
    test::runPendingMessages();
    EXPECT_NE(window(), nullptr);
    ASSERT_TRUE(world.manager->invokeCommand(kCmdParameterFreeze));
    test::runPendingMessages();
    EXPECT_EQ(window(), nullptr);
}

}  // namespace
}  // namespace qndl
