// SPDX-License-Identifier: GPL-3.0-or-later
// The preset manager window in an open editor over the seven-file library
// and a user bank: what it lists and selects, how it follows typing, the
// filter and the live preset, its header, and how it closes.
#include "editor/commands.h"
#include "editor/preset_filter.h"
#include "editor/preset_manager/preset_list_header.h"
#include "editor/preset_manager/preset_list_model.h"
#include "editor/preset_manager/preset_manager_window.h"
#include "editor/preset_manager/preset_search_box.h"
#include "gui/detachable_window_manager.h"
#include "tests/editor/preset_manager/preset_manager_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qndl {
namespace {

using PresetManagerWindowTest = test::PresetManagerRig;

using test::ChangedCounter;

TEST_F(PresetManagerWindowTest, ListsTheLibraryAndSelectsTheLivePresetAsItChanges) {
    makeLive("Mine", "Warm");
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->model().getNumRows(), static_cast<int>(env.world.processor.presets.presets.size()));
    EXPECT_EQ(selectedName(*window), "Warm");
    EXPECT_EQ(window->list().getRowHeight(), 18);

    // A load selects the new live preset; one not in the library leaves no selection.
    makeLive("", "Tines");
    EXPECT_EQ(selectedName(*window), "Tines");
    {
        AupLock lock(env.aup(), aup_level::kValues);
        env.aup().presetInfo().name = "From a file";
    }
    ParamGroupMask info;
    info.setGroup(group::kPresetInfo);
    env.manager->broadcastParamChanges(info);
    EXPECT_EQ(window->list().getSelectedRow(), -1);
}

TEST_F(PresetManagerWindowTest, TypingNarrowsTheListKeepingTheLiveRowAndTellsNoOtherView) {
    makeLive("Mine", "Soft Warm");
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    PresetFilter& filter = *env.manager->presetFilter();
    ChangedCounter heard;
    filter.changed.connect(&heard, &ChangedCounter::onChanged);
    juce::TextEditor& search = window->searchBox().editor();
    EXPECT_EQ(search.getTextToShowWhenEmpty(), "search");

    const size_t all = window->model().entries().size();
    search.setText("Soft", true);
    test::runPendingMessages();
    std::vector<std::string> listed = names(*window);
    EXPECT_LT(listed.size(), all);
    for (const std::string& name : listed) EXPECT_NE(juce::String(name).indexOfIgnoreCase("soft"), -1) << name;
    EXPECT_EQ(selectedName(*window), "Soft Warm");
    search.setText("Soft Ha", true);
    test::runPendingMessages();
    EXPECT_EQ(window->list().getSelectedRow(), -1);  // the live preset no longer passes
    EXPECT_EQ(filter.nameFilter, "Soft Ha");
    EXPECT_EQ(heard.count, 0);

    // A change of the filter elsewhere shows in the box.
    filter.nameFilter = "Warm";
    filter.changed.emit();
    EXPECT_EQ(search.getText(), "Warm");
    EXPECT_EQ(names(*window), (std::vector<std::string>{"Soft Warm", "Warm"}));
}

TEST_F(PresetManagerWindowTest, ARescanKeepsTheSelectedIndexAndTheFilterStaysConnectedAfterABCopy) {
    makeLive("Mine", "Warm");
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    const int selected = window->list().getSelectedRow();
    ASSERT_GE(selected, 0);

    // A preset that sorts before "Warm" appears: the index stays, not the preset.
    env.world.library.writeFxp("Mine/Aaa.fxp", "Aaa", test::libraryInstrument("grand", "a", 0));
    env.world.processor.presets.refresh(true);
    EXPECT_EQ(window->list().getSelectedRow(), selected);
    EXPECT_NE(selectedName(*window), "Warm");

    // After an A/B copy the window still follows the filter.
    EXPECT_TRUE(env.manager->invokeCommand(kCmdABCopy));
    test::runPendingMessages();
    PresetFilter& filter = *env.manager->presetFilter();
    filter.nameFilter = "Aaa";
    filter.changed.emit();
    EXPECT_EQ(names(*window), std::vector<std::string>{"Aaa"});
    filter.nameFilter = juce::String();
    filter.changed.emit();
}

TEST_F(PresetManagerWindowTest, HeaderCellsSortTheListAndMidiKeepsTheOrder) {
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    PresetFilter& filter = *env.manager->presetFilter();
    struct Case {
        int cell;
        int sortKey;
    };
    const Case cases[] = {{0, 1}, {2, 2}, {1, 0}, {3, 0}};
    for (const Case& c : cases) {
        window->header().cell(c.cell).triggerClick();
        test::runPendingMessages();
        EXPECT_EQ(filter.sortKey, c.sortKey) << c.cell;
        int on = 0;
        for (int i = 0; i < 4; ++i) on += window->header().cell(i).getToggleState() ? 1 : 0;
        EXPECT_EQ(on, 1) << c.cell;
        EXPECT_FALSE(window->header().cell(3).getToggleState());
    }
    EXPECT_EQ(window->header().cell(0).getButtonText(), "Preset Name");
    EXPECT_EQ(window->header().cell(3).getButtonText(), "MIDI");

    // Rounded outer corners only; the sort arrow at the bottom left, none on "MIDI".
    for (int i = 0; i < 4; ++i) {
        const ListBoxHeaderButton& cell = window->header().cell(i);
        const float right = static_cast<float>(cell.getWidth()) - 1.5f;
        EXPECT_EQ(cell.cellShape().contains(1.0f, 1.0f), i != 0) << i;
        EXPECT_EQ(cell.cellShape().contains(right, 1.0f), i != 3) << i;
        EXPECT_EQ(cell.arrowShape().isEmpty(), i == 3) << i;
        if (i < 3) {
            const juce::Rectangle<float> arrow = cell.arrowShape().getBounds();
            EXPECT_LT(arrow.getX(), 10.0f);
            EXPECT_GT(arrow.getY(), static_cast<float>(cell.getHeight()) / 2.0f - 1.0f);
        }
    }
}

TEST_F(PresetManagerWindowTest, EscapeAndTheExitButtonHideTheWindowAndReopeningKeepsTheNameFilter) {
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    window->searchBox().editor().setText("Warm", true);
    test::runPendingMessages();
    EXPECT_TRUE(window->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(window->keyPressed(juce::KeyPress('a')));
    test::runPendingMessages();
    EXPECT_EQ(shown(), nullptr);

    window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->searchBox().editor().getText(), "Warm");
    window->exitButton().triggerClick();
    test::runPendingMessages();
    EXPECT_EQ(shown(), nullptr);
}

}  // namespace
}  // namespace qndl
