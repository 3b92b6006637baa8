// SPDX-License-Identifier: GPL-3.0-or-later
// The presets menu over the seven-file library and a user bank: its items
// and ids by sort key, the live preset on top, the filter's escape hatch,
// the recent FXP files, and answers that come after the lists changed.
#include "editor/preset_filter.h"
#include "editor/toolbar/family_menu_header.h"
#include "editor/toolbar/presets_menu.h"
#include "editor/ui_manager.h"
#include "tests/editor/ui_manager_rig.h"
#include "tests/support/recording_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qndl {
namespace {

// The top level of a menu: item ids, "sub:<name>" for a submenu, "head:<text>"
// for a family heading, "bank:<text>" for a section heading, "-" for a separator.
std::vector<std::string> shape(const juce::PopupMenu& menu) {
    std::vector<std::string> out;
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();) {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator) {
            out.push_back("-");
        } else if (item.isSectionHeader) {
            out.push_back("bank:" + item.text.toStdString());
        } else if (item.subMenu != nullptr) {
            out.push_back("sub:" + item.text.toStdString());
        } else if (auto* header = dynamic_cast<InstrumentFamilyMenuHeader*>(item.customComponent.get())) {
            out.push_back("head:" + header->text().toStdString());
        } else {
            out.push_back(std::to_string(item.itemID));
        }
    }
    return out;
}

const juce::PopupMenu* submenu(const juce::PopupMenu& menu, const std::string& name) {
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text.toStdString() == name) return it.getItem().subMenu.get();
    return nullptr;
}

class PresetsMenuTest : public ::testing::Test {
protected:
    PresetsMenuTest() {
        world.library.writeFxp("Mine/My Grand.fxp", "My Grand", test::libraryInstrument("grand", "a", 0));
        library().refresh(true);
        ui = world.start();
        boxes.texts.clear();
        makeLive("", "Concert Grand");
    }
    PresetsManager& library() { return world.processor.presets; }
    void makeLive(const std::string& bank, const std::string& name) {
        const Preset* p = library().findPreset(bank, name, nullptr);
        ASSERT_NE(p, nullptr) << name;
        test::UIManagerWorld::makeLive(*ui, *p);
    }
    // Shows the menu answering `answer`; the chosen preset's name and file.
    struct Result {
        std::optional<std::string> preset;
        juce::File file;
        bool heard = false;
    };
    Result show(int answer, bool fxp = false) {
        boxes.menuAnswers.push_back(answer);
        Result result;
        showPresetsMenu(*ui, nullptr, fxp, [&](const Preset* p, const juce::File& f) {
            result.heard = true;
            if (p != nullptr) result.preset = p->info.name;
            result.file = f;
        });
        return result;
    }
    const test::RecordedMenu& lastMenu() const { return boxes.menus.back(); }
    juce::PropertySet& preferences() { return *ui->services()->preferences; }

    test::UIManagerWorld world;
    test::RecordingPresenter boxes;
    std::unique_ptr<SonavireUIManager> ui;
};


TEST_F(PresetsMenuTest, ByInstrumentFamilyHeadingsSubmenusAndOneSeparatorBeforeUserPresets) {
    ui->presetFilter()->sortKey = 0;
    const Result chosen = show(0);
    EXPECT_TRUE(chosen.heard);
    const std::vector<std::string> top = shape(lastMenu().menu);
    ASSERT_GE(top.size(), 4u);
    EXPECT_EQ(top[0], "1");  // the live preset, ticked
    EXPECT_EQ(top[1], "-");
    EXPECT_EQ(top[2], "head:Grand Pianos");
    // Every heading is followed by at least one instrument submenu.
    for (size_t i = 2; i < top.size(); ++i)
        if (top[i].rfind("head:", 0) == 0) {
            ASSERT_LT(i + 1, top.size());
            EXPECT_EQ(top[i + 1].rfind("sub:", 0), 0u) << top[i];
        }
    EXPECT_GT(std::count_if(top.begin(), top.end(), [](const std::string& s) { return s.rfind("head:", 0) == 0; }), 1);
    EXPECT_TRUE(lastMenu().items[0].ticked);

    // The grand's submenu: its built-in presets, one separator, the user one.
    const std::string grandSub = top[3].substr(4);
    const juce::PopupMenu* grand = submenu(lastMenu().menu, grandSub);
    ASSERT_NE(grand, nullptr);
    const std::vector<std::string> inside = shape(*grand);
    EXPECT_EQ(std::count(inside.begin(), inside.end(), "-"), 1);
    EXPECT_EQ(inside.back() != "-", true);

    // The header's size.
    InstrumentFamilyMenuHeader header(0);
    int w = 0;
    int h = 0;
    header.getIdealSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 22);
}

TEST_F(PresetsMenuTest, IdsFollowTheListAndAChoiceIsLookedUpAgainAtTheAnswer) {
    ui->presetFilter()->sortKey = 1;
    show(0);
    const std::vector<test::RecordedMenuItem> items = lastMenu().items;
    ASSERT_GE(items.size(), 3u);
    for (size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i].id, static_cast<int>(i) + 1);  // i + 2 for entry i
    const test::RecordedMenuItem& some = items[2];
    EXPECT_EQ(show(some.id).preset, std::optional<std::string>(some.text));
    EXPECT_EQ(show(1).preset, std::optional<std::string>("Concert Grand"));  // the library version

    // An answer whose preset went with the last refresh gives nothing.
    boxes.deferMenus = true;
    Result late;
    const auto mine = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.text == "My Grand"; });
    ASSERT_NE(mine, items.end());
    boxes.menuAnswers.push_back(mine->id);
    showPresetsMenu(*ui, nullptr, false, [&](const Preset* p, const juce::File&) {
        late.heard = true;
        if (p != nullptr) late.preset = p->info.name;
    });
    ASSERT_TRUE(juce::File(world.library.presetsFolder() + "/Mine/My Grand.fxp").deleteFile());
    library().refresh(true);
    ASSERT_TRUE(boxes.answerMenu());
    EXPECT_TRUE(late.heard);
    EXPECT_FALSE(late.preset.has_value());
}

TEST_F(PresetsMenuTest, BankHeadingsFileLivePresetAndTheFilterEscapeHatch) {
    PresetFilter& filter = *ui->presetFilter();
    filter.sortKey = 2;
    {
        AupLock lock(ui->aup(), aup_level::kValues);
        ui->aup().presetInfo().name = "From a file";
    }
    show(0);
    const std::vector<std::string> top = shape(lastMenu().menu);
    EXPECT_NE(top.front(), "1");  // not in the library: no item 1
    EXPECT_EQ(std::count(top.begin(), top.end(), "bank:Bank: Mine"), 1);
    EXPECT_EQ(std::count_if(top.begin(), top.end(), [](const std::string& s) { return s.rfind("bank:", 0) == 0; }), 1);
    EXPECT_EQ(std::count(top.begin(), top.end(), "10001"), 0);  // nothing hidden

    // A filter that hides everything.
    filter.nameFilter = "no such preset";
    filter.bankFilterEnabled = true;
    filter.banks.add("Mine");
    int changed = 0;
    struct Slot : sigslot::HasSlots {
        int* count = nullptr;
        void onChanged() { ++*count; }
    } slot;
    slot.count = &changed;
    filter.changed.connect(&slot, &Slot::onChanged);
    const Result all = show(kPresetsMenuViewAll);
    ASSERT_GE(boxes.menus.size(), 2u);
    const std::vector<test::RecordedMenuItem>& items = lastMenu().items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, kPresetsMenuNoMatch);
    EXPECT_FALSE(items[0].enabled);
    EXPECT_EQ(items[1].id, kPresetsMenuViewAll);
    EXPECT_FALSE(all.preset.has_value());
    EXPECT_FALSE(filter.bankFilterEnabled);
    EXPECT_FALSE(filter.instrumentFilterEnabled);
    EXPECT_TRUE(filter.nameFilter.isEmpty());
    EXPECT_EQ(filter.banks, juce::StringArray("Mine"));  // the lists stay
    EXPECT_EQ(changed, 1);
}

TEST_F(PresetsMenuTest, RecentFilesSkipMissingOnesKeepTheirIdsAndOnlyAChooserPickMovesToTheTop) {
    const juce::String folder = world.library.presetsFolder();
    const juce::File a(folder + "/a.fxp");
    const juce::File gone(folder + "/gone.fxp");
    const juce::File b(folder + "/b.fxp");
    ASSERT_TRUE(a.replaceWithText("x"));
    ASSERT_TRUE(b.replaceWithText("x"));
    preferences().setValue("RecentFXP", a.getFullPathName() + "\n" + gone.getFullPathName() + "\n" + b.getFullPathName());

    Result r = show(kPresetsMenuFirstRecent + 2, true);
    std::vector<int> ids = lastMenu().ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), kPresetsMenuFirstRecent), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), kPresetsMenuFirstRecent + 1), ids.end());  // gone: not listed
    EXPECT_NE(std::find(ids.begin(), ids.end(), kPresetsMenuFirstRecent + 2), ids.end());
    EXPECT_EQ(r.file, b);
    EXPECT_TRUE(preferences().getValue("RecentFXP").startsWith(a.getFullPathName()));  // not moved

    // A chooser pick goes on top; at most ten are kept.
    for (int i = 0; i < 12; ++i) {
        const juce::File pick(folder + "/pick" + juce::String(i) + ".fxp");
        boxes.fileAnswers.push_back(pick);
        r = show(kPresetsMenuChooseFxp, true);
        EXPECT_EQ(r.file, pick);
    }
    const juce::StringArray stored = juce::StringArray::fromLines(preferences().getValue("RecentFXP"));
    EXPECT_EQ(stored.size(), 10);
    EXPECT_EQ(stored[0], folder + "/pick11.fxp");
    EXPECT_EQ(boxes.chooserTitles.back(), "Load an FXP file");

    // A cancelled chooser gives no file; "Clear Menu" stores the empty list.
    EXPECT_EQ(show(kPresetsMenuChooseFxp, true).file, juce::File());
    show(kPresetsMenuClearRecent, true);
    EXPECT_TRUE(preferences().getValue("RecentFXP").isEmpty());
    show(0, true);
    ids = lastMenu().ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kPresetsMenuClearRecent), 0);

    // A bad preference gives an empty list; without the submenu nothing of it shows.
    preferences().setValue("RecentFXP", "not a path\n\x01");
    show(0, true);
    ids = lastMenu().ids();
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](int id) { return id > kPresetsMenuChooseFxp; }), 0);
    show(0, false);
    ids = lastMenu().ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kPresetsMenuChooseFxp), 0);
}

}  // namespace
}  // namespace qndl
