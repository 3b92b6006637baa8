// SPDX-License-Identifier: GPL-3.0-or-later
// The preset manager's filter panel: how clicks on banks and instruments
// edit the filter, the "All" switches, the factory bank's key, one toggle
// per run of variants, the 100-bank bound with the bank header kept in
// the lower half, and the folder buttons.
#include "editor/preset_filter.h"
#include "editor/preset_manager/bank_list_content.h"
#include "editor/preset_manager/instrument_bank_filter.h"
#include "editor/preset_manager/instrument_list_content.h"
#include "presets/presets_manager.h"
#include "tests/editor/preset_manager/preset_manager_rig.h"
#include "tests/support/url_opener_recorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace qndl {
namespace {

using InstrumentBankFilterTest = test::PresetManagerRig;

using test::ChangedCounter;

// The index of the toggle with that key, or -1.
int toggleOf(const FilterToggleList& list, const juce::String& key) {
    for (size_t i = 0; i < list.toggleCount(); ++i)
        if (list.keyOf(i) == key) return static_cast<int>(i);
    return -1;
}

void click(juce::Button& button) {
    button.triggerClick();
    test::runPendingMessages();
}

TEST_F(InstrumentBankFilterTest, BankClicksStartAChoiceAddRemoveAndSwitchOffKeepingIt) {
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    InstrumentAndBankFilterView& view = window->filterView();
    BankListContent& banks = view.bankList();
    PresetFilter& filter = *env.manager->presetFilter();
    ASSERT_EQ(banks.keyOf(0), "");  // the factory bank, whose presets have an empty bank
    EXPECT_EQ(banks.toggle(0).getButtonText(), "Factory");
    const int mine = toggleOf(banks, "Mine");
    ASSERT_GT(mine, 0);
    EXPECT_TRUE(view.allBanksButton().getToggleState());

    struct Step {
        int toggle;
        bool enabled;
        std::vector<const char*> chosen;
    };
    const Step steps[] = {
        {mine, true, {"Mine"}},      // off: a new choice with it alone
        {mine, false, {"Mine"}},     // the only one again: off, kept
        {mine, true, {"Mine"}},      // a new choice
        {0, true, {"Mine", ""}},     // a second one is added
        {mine, true, {""}},          // of two, a click removes
    };
    for (const Step& s : steps) {
        click(banks.toggle(static_cast<size_t>(s.toggle)));
        EXPECT_EQ(filter.bankFilterEnabled, s.enabled) << s.toggle;
        juce::StringArray expected;
        for (const char* key : s.chosen) expected.add(key);
        EXPECT_EQ(filter.banks, expected);
        EXPECT_EQ(view.allBanksButton().getToggleState(), !s.enabled);
        for (size_t i = 0; i < banks.toggleCount(); ++i)
            EXPECT_EQ(banks.toggle(i).getToggleState(), s.enabled && expected.contains(banks.keyOf(i)));
    }
    // Only the factory presets are listed now.
    for (const PresetListEntry& e : window->model().entries()) EXPECT_TRUE(e.bank.empty()) << e.name;

    // "All banks" switches the part off and on, the choice kept.
    click(view.allBanksButton());
    EXPECT_FALSE(filter.bankFilterEnabled);
    EXPECT_FALSE(banks.toggle(0).getToggleState());
    click(view.allBanksButton());
    EXPECT_TRUE(filter.bankFilterEnabled);
    EXPECT_EQ(filter.banks, juce::StringArray(""));
    EXPECT_TRUE(banks.toggle(0).getToggleState());
}

TEST_F(InstrumentBankFilterTest, InstrumentVariantsShareOneToggleThatFiltersByName) {
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    InstrumentListContent& instruments = window->filterView().instrumentList();
    std::vector<std::string> keys;
    for (size_t i = 0; i < instruments.toggleCount(); ++i) keys.push_back(instruments.keyOf(i).toStdString());
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "grand"), 1);  // grand/a and grand/b
    const int grand = toggleOf(instruments, "grand");
    ASSERT_GE(grand, 0);
    click(instruments.toggle(static_cast<size_t>(grand)));
    EXPECT_TRUE(env.manager->presetFilter()->instrumentFilterEnabled);
    EXPECT_FALSE(window->filterView().allInstrumentsButton().getToggleState());
    for (const PresetListEntry& e : window->model().entries()) EXPECT_EQ(e.instrumentName, "grand") << e.name;
}

TEST_F(InstrumentBankFilterTest, AHundredAndFiftyBanksShowFactoryAndAHundredAndTheHeaderStaysLow) {
    for (int i = 0; i < 150; ++i) {
        const std::string folder = env.world.library.presetsFolder() + "/Bank " + std::to_string(1000 + i);
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    }
    // A new preset makes the scan rebuild its lists, the empty banks with them.
    env.world.library.writeFxp("Bank 1000/One.fxp", "One", test::libraryInstrument("grand", "a", 0));
    env.world.processor.presets.refresh(true);
    ASSERT_GE(env.world.processor.presets.banks.banks.size(), 150u);
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    InstrumentAndBankFilterView& view = window->filterView();
    EXPECT_EQ(view.bankList().toggleCount(), 101u);
    EXPECT_EQ(view.bankHeader().getY(), view.getHeight() / 2);
    EXPECT_LT(view.bankViewport().getHeight(), view.bankList().getHeight());  // it scrolls
}

TEST_F(InstrumentBankFilterTest, FolderButtonsNameTheirFoldersOpenThemAndEmitTheChange) {
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    InstrumentAndBankFilterView& view = window->filterView();
    const std::string presets = getUserPresetsFolder().toString();
    EXPECT_EQ(view.presetsFolderButton().getTooltip().toStdString(),
              "Open the folder '" + presets + (presets.back() == '/' ? "" : "/") + "' in your file manager");
    EXPECT_NE(view.addonsFolderButton().getTooltip().indexOf(getUserAddonsFolder().toString()), -1);
    ChangedCounter heard;
    env.manager->presetFilter()->changed.connect(&heard, &ChangedCounter::onChanged);
    test::UrlOpenerRecorder opener;
    click(view.presetsFolderButton());
    EXPECT_EQ(heard.count, 1);
    EXPECT_NE(opener.waitForLines(1).find("Presets"), std::string::npos);
}

}  // namespace
}  // namespace qndl
