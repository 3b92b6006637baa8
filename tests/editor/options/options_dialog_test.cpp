// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog's frame over the project's drawn layout: which page it
// opens on, page switching, the tab row, Escape, the stored last page, and
// the small helpers the pages share.
#include "editor/options/options_dialog.h"
#include "editor/options/options_midi_page.h"
#include "editor/options/options_page_helpers.h"
#include "gui/detachable_window_manager.h"
#include "gui/look_and_feel.h"
#include "tests/editor/editor_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// This is the manager's own set, not a copy: a value seeded here is what a panel built afterwards
// finds, and what a closing panel stores can be read back.
juce::PropertySet& preferences(test::EditorWorld& world) { return *world.manager->services()->preferences; }

// The panel is built directly, with no window around it. The caller owns it, so destroying the
// pointer is how these tests close the dialog.
std::unique_ptr<SnvOptionsPanel> openPanel(test::EditorWorld& world) {
    return std::unique_ptr<SnvOptionsPanel>(createOptionsPanel(world.manager.get()));
}

// Tabs are told from the page by type alone. The panel's child order is kept, which lets the tab
// row test use the index as the position from the left.
std::vector<juce::DrawableButton*> tabsOf(SnvOptionsPanel& panel) {
    std::vector<juce::DrawableButton*> tabs;
    for (juce::Component* child : panel.getChildren())
        if (auto* tab = dynamic_cast<juce::DrawableButton*>(child)) tabs.push_back(tab);
    return tabs;
}

TEST(OptionsDialog, OpensOnTheStoredPageAndSwitchesOnlyToAnotherNamedOne) {
    test::EditorWorld world;
    preferences(world).removeValue("last_options_tab");
    {
        // The inner scope matters: the panel is destroyed at its end, before the stored name is
        // read.
        auto panel = openPanel(world);
        EXPECT_EQ(panel->currentPageName(), "About");
        juce::Component* about = panel->currentPage();
        ASSERT_NE(about, nullptr);
        showOptionsPanelPage(panel.get(), {});
        showOptionsPanelPage(panel.get(), "About");
        // The pointer is compared, not the name, because a rebuilt About page would carry the same
        // name.
        EXPECT_EQ(panel->currentPage(), about) << "an empty or the current name keeps the page";
        showOptionsPanelPage(panel.get(), "MIDI");
        EXPECT_NE(dynamic_cast<MidiPanel*>(panel->currentPage()), nullptr);
        // One child that is no tab means the About page has left the panel and does not merely lie
        // under the new one.
        int pages = 0;
        for (juce::Component* child : panel->getChildren())
            if (dynamic_cast<juce::DrawableButton*>(child) == nullptr) ++pages;
        EXPECT_EQ(pages, 1);
    }
    EXPECT_EQ(preferences(world).getValue("last_options_tab"), "MIDI") << "closing stores the last page";
    auto again = openPanel(world);
    EXPECT_EQ(again->currentPageName(), "MIDI");

    // A stored name of no page ("Devices" is only in a standalone program).
    again.reset();
    // The earlier panel has to be closed before this write. Closing stores its own page name,
    // "MIDI", which would otherwise replace "Devices".
    preferences(world).setValue("last_options_tab", "Devices");
    auto none = openPanel(world);
    // There is no fall back to About for an unknown name: the panel opens without a page, but with
    // its tabs.
    EXPECT_EQ(none->currentPage(), nullptr);
    EXPECT_EQ(tabsOf(*none).size(), 5u);
}

TEST(OptionsDialog, TabRowPageAreaSeparatorAndTabPictures) {
    test::EditorWorld world;
    auto panel = openPanel(world);
    const std::vector<juce::DrawableButton*> tabs = tabsOf(*panel);
    const juce::StringArray names{"MIDI", "Perf", "Add-ons", "General", "About"};
    ASSERT_EQ(tabs.size(), 5u);
    // The tabs are 70-pixel squares set edge to edge, so the fifth one, at index 4, starts at x =
    // 280.
    for (size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(tabs[i]->getName(), names[static_cast<int>(i)]);
        EXPECT_EQ(tabs[i]->getBounds(), juce::Rectangle<int>(static_cast<int>(i) * 70, 0, 70, 70));
        const auto* over = dynamic_cast<const juce::DrawableImage*>(tabs[i]->getOverImage());
        const auto* down = dynamic_cast<const juce::DrawableImage*>(tabs[i]->getDownImage());
        ASSERT_NE(over, nullptr);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(over->getOverlayColour(), juce::Colours::white.withAlpha(0.5f));
        if (!tabs[i]->getToggleState())  // a chosen tab's pressed picture is JUCE's over picture
            EXPECT_EQ(down->getOverlayColour(), juce::Colours::white.withAlpha(0.25f));
        EXPECT_TRUE(over->getImage().isValid());
    }
    ASSERT_NE(panel->currentPage(), nullptr);
    // withTop moves the top edge and keeps the bottom one, so the page fills all that lies below y
    // = 75.
    EXPECT_EQ(panel->currentPage()->getBounds(), panel->getLocalBounds().withTop(75));
    EXPECT_TRUE(panel->getProperties()["IsBalloonContainer"]);
    const juce::Image shot = panel->createComponentSnapshot(panel->getLocalBounds(), false);
    // Row 72 lies between the tabs, which end at y = 70, and the page, which starts at 75, so the
    // pixel can belong to neither.
    EXPECT_EQ(shot.getPixelAt(panel->getWidth() - 5, 72), juce::Colour(128, 128, 128));
}

TEST(OptionsDialog, FollowsItsWindowMessagesAndEscape) {
    test::EditorWorld world;
    ASSERT_NE(world.openEditor(), nullptr);
    SonavireUIManager& ui = *world.manager;
    DetachableWindowManager& windows = *ui.windowManager();
    ui.showOptionsDialog(window_mode::kHide, {});
    test::runPendingMessages();
    const DetachableWindowManager::Entry* none = windows.findEntryByName(optionsWindowTitle());
    // Both forms count as closed, since an entry can outlast its content, as the check after
    // Escape below shows.
    EXPECT_TRUE(none == nullptr || none->content.get() == nullptr) << "a hide with none open does nothing";

    // The stored name differs from the requested one on purpose, to show that a page named in the
    // call wins over the stored page.
    preferences(world).setValue("last_options_tab", "General");
    ui.showOptionsDialog(window_mode::kShow, "MIDI");
    test::runPendingMessages();
    DetachableWindowManager::Entry* entry = windows.findEntryByName(optionsWindowTitle());
    ASSERT_NE(entry, nullptr);
    auto* panel = dynamic_cast<SnvOptionsPanel*>(entry->content.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->currentPageName(), "MIDI");

    // Escape with a modifier is passed on as unhandled. The messages are run before the content is
    // checked, so a delayed close would be noticed too.
    EXPECT_TRUE(panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)) ==
                false);
    test::runPendingMessages();
    ASSERT_NE(entry->content.get(), nullptr);
    // Once the messages have run, panel must not be used any more; the checks that follow go
    // through the entry.
    EXPECT_TRUE(panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    test::runPendingMessages();
    EXPECT_EQ(entry->content.get(), nullptr);
    EXPECT_EQ(preferences(world).getValue("last_options_tab"), "MIDI");

    ui.showOptionsDialog(window_mode::kToggle, {});
    test::runPendingMessages();
    // The entry is looked up afresh, so the test does not rely on the old one being reused.
    entry = windows.findEntryByName(optionsWindowTitle());
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->content.get(), nullptr) << "a toggle with none open creates it";
}

TEST(OptionsPageHelpers, ChannelMenuAnswersAndLabels) {
    test::EditorWorld world;
    juce::Component parent;
    parent.setSize(300, 100);
    juce::TextButton control;
    control.setBounds(120, 30, 60, 22);
    control.setTooltip("The notes' channel");
    parent.addAndMakeVisible(control);

    // Menu ids 1 to 16 stand for channels 0 to 15, and 17 for any channel, passed on as -1. Answer
    // 0 chooses nothing, so the callback must not run.
    const struct {
        int answer;
        std::optional<int> channel;
    } cases[] = {{17, -1}, {16, 15}, {1, 0}, {0, std::nullopt}};
    // The answer is queued before the menu is shown. got starts empty each time, which keeps "not
    // called" apart from channel 0, and it is read without running messages, so the callback must
    // have run by then.
    for (const auto& c : cases) {
        world.boxes.menuAnswers.push_back(c.answer);
        std::optional<int> got;
        showMidiChannelMenu(control, [&](int channel) { got = channel; });
        EXPECT_EQ(got, c.channel) << "answer " << c.answer;
    }
    const test::RecordedMenu& menu = world.boxes.menus.back();
    ASSERT_EQ(menu.items.size(), 17u);
    EXPECT_EQ(menu.items[0].text, "Any channel");
    EXPECT_EQ(menu.items[0].id, 17);
    EXPECT_EQ(menu.items[16].text, "Channel 16");

    // The caller owns the label although the parent shows it, as a JUCE parent does not delete its
    // children.
    std::unique_ptr<juce::Label> label = addLabelForControl(control, "Channel");
    EXPECT_EQ(label->getParentComponent(), &parent);
    // The label runs from the parent's left edge to 10 pixels before the control, 120 - 10 = 110,
    // and takes over the control's y and height.
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(0, 30, 110, 22));
    EXPECT_EQ(label->getTooltip(), "The notes' channel");
    const juce::Colour ground = SnvLookAndFeel::getInstance()->getClearWindowBackground();
    EXPECT_EQ(label->findColour(juce::Label::textColourId), ground.darker(1.2f));

    const juce::Font font(13.0f);
    std::unique_ptr<juce::Label> attached = attachLabelLeft("Notes Channel", font, control);
    EXPECT_EQ(attached->getWidth(), font.getStringWidth("Notes Channel") + 10);
    EXPECT_EQ(attached->getHeight(), control.getHeight());
    EXPECT_EQ(attached->getAttachedComponent(), &control);
}

}  // namespace
}  // namespace qndl
