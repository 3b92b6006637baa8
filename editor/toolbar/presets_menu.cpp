// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/presets_menu.h"

#include "bas/notices.h"
#include "editor/preset_filter.h"
#include "editor/preset_loading.h"
#include "editor/preset_stepping.h"
#include "editor/toolbar/family_menu_header.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "gui/message_presenter.h"
#include "presets/instrument_class.h"
#include "presets/instrument_identity.h"
#include "presets/presets_manager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qndl {
namespace {

// Builds the presets pop-up menu and turns the picked item id back into a preset or an FXP file.
// showPresetsMenu fills the menu together with a MenuContent, which the answer shares: it maps ids
// to bank and name, and keeps the recent files in the order their ids were given out. The answer
// tests for the view-all id first, then for the FXP range, and last searches the items.
// runPresetsMenu supplies an answer that loads the choice.
constexpr const char* kAssertSource = "plugin/prcopo";
constexpr const char* kRecentPreference = "RecentFXP";

constexpr int kMaxRecentFiles = 10;

// The recent FXP files, newest first, stored one full path a line.
class RecentFiles {
public:
    int getNumFiles() const { return files_.size(); }
    juce::File getFile(int i) const { return juce::File(files_[i]); }
    void clear() { files_.clear(); }
    // Removing the path first moves a file already listed to the top instead of listing it twice.
    // With ten files stored, an eleventh goes in at index 0 and the one pushed to index 10 is
    // dropped.
    void addFile(const juce::File& file) {
        files_.removeString(file.getFullPathName());
        files_.insert(0, file.getFullPathName());
        while (files_.size() > kMaxRecentFiles) files_.remove(files_.size() - 1);
    }
    // Lines that are no absolute path are dropped.
    void restoreFromString(const juce::String& text) {
        // The old list is always emptied first, so text without a usable line gives an empty list.
        files_.clear();
        for (const juce::String& line : juce::StringArray::fromLines(text))
            if (juce::File::isAbsolutePath(line) && files_.size() < kMaxRecentFiles) files_.addIfNotAlreadyThere(line);
    }
    juce::String toString() const { return files_.joinIntoString("\n"); }
    // Files that no longer exist are left out; the others keep the id of
    // their place in the list.
    void addMenuItems(juce::PopupMenu& menu, int firstId) const {
        // The id follows the index, not the number of items shown: if the second of three files is
        // missing, the others get firstId and firstId + 2. answerFxp relies on this when it turns
        // an id back into an index.
        for (int i = 0; i < files_.size(); ++i)
            if (getFile(i).existsAsFile()) menu.addItem(firstId + i, getFile(i).getFileName());
    }

private:
    juce::StringArray files_;
};

struct ItemPreset {
    std::string bank;
    std::string name;
};

// What the answer needs of the menu as it was built.
struct MenuContent {
    // The live preset can be in here twice, under kPresetsMenuLive and under its place in the
    // list; both lead to the same bank and name.
    std::vector<std::pair<int, ItemPreset>> items;  // id -> preset
    RecentFiles recent;
    bool withFxp = false;
};

juce::String fromUtf8(const std::string& text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }

void addPresetItem(juce::PopupMenu& menu, MenuContent& content, int id, const Preset& preset, bool ticked) {
    menu.addItem(id, fromUtf8(preset.info.name), true, ticked);
    // Bank and name are kept instead of the pointer, because the library may be refreshed while
    // the menu is open.
    content.items.push_back({id, {preset.info.bank, preset.info.name}});
}

// Anything that is not a user preset counts as built-in here, which decides where the separator
// goes.
bool isBuiltIn(const Preset& preset) { return preset.info.kind != PresetInfo::kUser; }

// Goes through the list once and closes a submenu as soon as the instrument name changes. The list
// must therefore hold the presets of one instrument next to each other; if they were apart, the
// instrument would get several submenus.
void addByInstrument(juce::PopupMenu& menu, MenuContent& content, const std::vector<FilteredPresetEntry>& list,
                     const PresetsManager& library, const Preset* current) {
    juce::PopupMenu group;
    juce::String groupName;
    std::string groupInstrument;
    int family = -1;
    bool builtInSinceSeparator = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const Preset& preset = *list[i].preset;
        const InstrumentId& id = preset.values.instrument;
        // The test for the first entry opens a group even when its instrument name is empty and so
        // equals the initial groupInstrument.
        if (i == 0 || id.name != groupInstrument) {
            // The finished submenu is added before a new family heading, so it stays under its own
            // family. On the first pass groupName is empty and nothing is added.
            if (groupName.isNotEmpty()) menu.addSubMenu(groupName, group);
            group = juce::PopupMenu();
            groupInstrument = id.name;
            builtInSinceSeparator = false;
            const InstrumentEntry* entry = findInstrumentEntry(library.instruments, id);
            if (entry == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 889, 0);
            const int groupFamily = getInstrumentFamily(entry->instrumentClass);
            // Neighbouring instruments of one family share a heading; a new one appears only when
            // the family changes.
            if (groupFamily != family) {
                menu.addCustomItem(kPresetsMenuFamilyHeader, std::make_unique<InstrumentFamilyMenuHeader>(groupFamily),
                                   nullptr);
                family = groupFamily;
            }
            groupName = fromUtf8(getDisplayNameWithoutVariant(id));
        }
        if (isBuiltIn(preset)) {
            // The separator marks the step from built-in to user presets within a submenu: for
            // built-in, built-in, user, user it comes before the third. A submenu of user presets
            // alone gets none.
            builtInSinceSeparator = true;
        } else if (builtInSinceSeparator) {
            group.addSeparator();
            builtInSinceSeparator = false;
        }
        // The entry at index 0 gets id 2 and the one at index 5 gets id 7. The tick compares
        // addresses, so the list and findPreset must refer to the same Preset object.
        addPresetItem(group, content, static_cast<int>(i) + kPresetsMenuFirstEntry, preset, &preset == current);
    }
    // No later instrument follows to close the last submenu, so it is added here.
    if (groupName.isNotEmpty()) menu.addSubMenu(groupName, group);
}

void addInListOrder(juce::PopupMenu& menu, MenuContent& content, const std::vector<FilteredPresetEntry>& list,
                    const Preset* current, bool bankHeadings) {
    std::string bank;
    for (size_t i = 0; i < list.size(); ++i) {
        const Preset& preset = *list[i].preset;
        // A heading comes with each change of bank along the list, so a bank whose presets are not
        // adjacent is headed again. Presets with an empty bank at the very start get no heading.
        if (bankHeadings && preset.info.bank != bank) {
            bank = preset.info.bank;
            menu.addSectionHeader("Bank: " + fromUtf8(bank));
        }
        addPresetItem(menu, content, static_cast<int>(i) + kPresetsMenuFirstEntry, preset, &preset == current);
    }
}

void restoreRecent(RecentFiles& recent, const juce::PropertySet* preferences) {
    // Without preferences the recent list stays as it is, which is empty for a new menu.
    if (preferences == nullptr) return;
    recent.restoreFromString(preferences->getValue(kRecentPreference));
}

void storeRecent(const RecentFiles& recent, juce::PropertySet* preferences) {
    if (preferences != nullptr) preferences->setValue(kRecentPreference, recent.toString());
}

// Handles the ids of the FXP submenu. The chooser answers later by itself; the other ids store the
// list and answer at once, with an empty file after a clear. Picking a recent file leaves the
// order of the list unchanged.
void answerFxp(UILink& link, const std::shared_ptr<MenuContent>& content, int id, const PresetsMenuAnswer& answer) {
    juce::PropertySet* preferences = link.services() != nullptr ? link.services()->preferences : nullptr;
    RecentFiles& recent = content->recent;
    if (id == kPresetsMenuChooseFxp) {
        // The chooser starts from the newest recent file, if there is one.
        const juce::File start = recent.getNumFiles() > 0 ? recent.getFile(0) : juce::File();
        chooseFileToOpen("Load an FXP file", start, "*.fxp",
                         [root = juce::WeakReference<SonavireUIManager>(link.manager()), content,
                          answer](const juce::File& file) {
                             // The chooser outlasts the menu's answer, so the manager is checked
                             // again here. The shared content keeps the recent list alive until
                             // then.
                             SonavireUIManager* manager = root.get();
                             if (manager == nullptr) return;
                             // A cancelled chooser leaves the list alone, but the answer still
                             // runs, with an empty file.
                             if (file != juce::File()) {
                                 content->recent.addFile(file);
                                 storeRecent(content->recent,
                                             manager->services() != nullptr ? manager->services()->preferences : nullptr);
                             }
                             if (answer) answer(nullptr, file);
                         });
        // Going on would give a first answer before the user has chosen a file.
        return;
    }
    juce::File chosen;
    if (id >= kPresetsMenuFirstRecent && id < kPresetsMenuFirstRecent + recent.getNumFiles()) {
        chosen = recent.getFile(id - kPresetsMenuFirstRecent);
    } else if (id == kPresetsMenuClearRecent) {
        recent.clear();
    }
    storeRecent(recent, preferences);
    if (answer) answer(nullptr, chosen);
}

}  // namespace

void showPresetsMenu(UILink& link, juce::Component* button, bool withFxpSubmenu, PresetsMenuAnswer answer) {
    SonavireUIManager& manager = *link.manager();
    PresetsManager& library = manager.processor().getPresetsManager();
    PresetFilter* filter = manager.presetFilter();
    QNDL_ASSERT(filter != nullptr);
    link.updateLookAndFeelTheme();

    std::string liveBank;
    std::string liveName;
    {
        // Only the two strings are copied under the lock; the lookup and the building of the menu
        // run without it.
        AupLock lock(manager.aup(), aup_level::kAll);
        liveBank = manager.aup().presetInfo().bank;
        liveName = manager.aup().presetInfo().name;
    }
    const Preset* current = library.findPreset(liveBank, liveName, nullptr);

    auto content = std::make_shared<MenuContent>();
    content->withFxp = withFxpSubmenu;
    juce::PopupMenu menu;
    if (current != nullptr) {
        addPresetItem(menu, *content, kPresetsMenuLive, *current, true);
        menu.addSeparator();
    }
    if (withFxpSubmenu) {
        restoreRecent(content->recent, link.services() != nullptr ? link.services()->preferences : nullptr);
        juce::PopupMenu fxp;
        fxp.addItem(kPresetsMenuChooseFxp, "Choose FXP File...");
        // With no recent files there is nothing to list or clear, so the submenu holds the chooser
        // alone.
        if (content->recent.getNumFiles() > 0) {
            content->recent.addMenuItems(fxp, kPresetsMenuFirstRecent);
            fxp.addItem(kPresetsMenuClearRecent, "Clear Menu");
        }
        menu.addSubMenu("Load FXP", fxp);
        menu.addSeparator();
    }

    std::vector<FilteredPresetEntry> list;
    const int32_t hidden = buildFilteredPresetList(*filter, library, list, false);
    if (filter->sortKey == 0)
        addByInstrument(menu, *content, list, library, current);
    else
        addInListOrder(menu, *content, list, current, filter->sortKey == 2);
    // A disabled line tells the user why the list is empty.
    if (list.empty()) menu.addItem(kPresetsMenuNoMatch, "(no preset matches your criterions)", false, false);
    if (hidden >= 1) {
        menu.addSeparator();
        menu.addItem(kPresetsMenuViewAll, "(view all presets)");
    }

    // The answer holds a weak reference to the manager, never the link that
    // asked (a button may go before it); after the manager went it does
    // nothing.
    showMenu(menu, button, [alive = juce::WeakReference<SonavireUIManager>(&manager), content,
                            answer = std::move(answer)](int id) {
        if (alive == nullptr) return;
        SonavireUIManager& root = *alive.get();
        if (id == kPresetsMenuViewAll) {
            if (PresetFilter* f = root.presetFilter()) {
                f->bankFilterEnabled = false;
                f->instrumentFilterEnabled = false;
                f->nameFilter = juce::String();
                // Emitted after all three fields are set, so listeners see the finished filter and
                // not a half-changed one.
                f->changed.emit();
            }
            if (answer) answer(nullptr, juce::File());
            return;
        }
        // The FXP range counts only when the submenu was requested; otherwise such an id falls
        // through to the item search and finds nothing.
        if (content->withFxp && id >= kPresetsMenuChooseFxp && id <= kPresetsMenuClearRecent) {
            answerFxp(root, content, id, answer);
            return;
        }
        // Stays null for an id without an item and for a preset the library no longer finds; the
        // answer runs in both cases.
        const Preset* chosen = nullptr;
        for (const auto& [itemId, item] : content->items)
            if (itemId == id) chosen = root.processor().getPresetsManager().findPreset(item.bank, item.name, nullptr);
        if (answer) answer(chosen, juce::File());
    });
}

void runPresetsMenu(UILink& link, juce::Component* button) {
    // showPresetsMenu answers only while the manager lives.
    showPresetsMenu(link, button, true, [&root = *link.manager()](const Preset* preset, const juce::File& file) {
        PresetLoader loader(root.processor().getPresetsManager(), root, root.freezeFilter());
        // A preset takes precedence over a file. The file is tested again below because a recent
        // one can vanish while the menu is open, and then nothing is loaded.
        if (preset != nullptr) {
            (void)loader.loadPreset(preset, true);
        } else if (file.existsAsFile()) {
            (void)loader.loadPresetFile(FilePath(file.getFullPathName().toStdString(), true));
        }
    });
}

}  // namespace qndl
