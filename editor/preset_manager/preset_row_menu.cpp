// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/preset_row_menu.h"

#include "bas/clock_source.h"
#include "editor/preset_filter.h"
#include "editor/preset_loading.h"
#include "editor/preset_manager/preset_list_row.h"
#include "editor/preset_stepping.h"
#include "editor/toolbar/preset_backups.h"
#include "editor/toolbar/preset_moving.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "gui/gui_utils.h"
#include "gui/message_presenter.h"
#include "gui/safe_component_ptr.h"
#include "midi/mapping_action_data.h"
#include "params/sync/all_user_params_record.h"
#include "presets/presets_manager.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qndl {
namespace {

using namespace preset_row_menu;

// Builds the popup menu of one preset row and carries out the chosen item. showPresetRowMenu
// decides which items exist and returns; the answer comes later, is checked against the row's
// present state and goes to performPresetRowMenuItem, which acts by id. The list may be rebuilt
// between these steps, so entries are copied and looked up again instead of being held by pointer.
// Deleting and unassigning have helpers of their own, since they involve several steps in a fixed
// order.
constexpr std::time_t kMinute = 60;
constexpr std::time_t kHour = 3600;
constexpr std::time_t kTwoDays = 172800;
constexpr std::time_t kDay = 86400;
constexpr std::time_t kThousandDays = 86400000;

juce::String fromUtf8(const std::string& text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }

std::string format(const char* pattern, long long value) {
    char text[48];
    // snprintf cuts the text at the buffer's size; 48 characters hold the longest pattern here
    // with a full 64-bit number.
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Whether backup k of the file is there as a file (not a folder).
bool backupPresent(const FilePath& file, int k, std::time_t& modified) {
    struct stat info {};
    // A failed stat counts as no backup, whatever the cause. The caller's time is written only
    // when the result is true.
    if (::stat(backupPathFor(file, k).toString().c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    modified = info.st_mtime;
    return true;
}

PresetsManager& libraryOf(AvailablePresetsListBoxModel& model) {
    return model.manager()->processor().getPresetsManager();
}

void deletePreset(AvailablePresetsListBoxModel& model, int row) {
    const Preset* preset = model.libraryPreset(row);
    // Checked again here although the menu greys the item out, because performPresetRowMenuItem
    // can be called directly. User presets stored under another extension are left alone as well.
    if (preset == nullptr || preset->info.kind != PresetInfo::kUser || !preset->info.filePath.hasExtension("fxp"))
        return;
    // The path is copied and the live state is read up front: the steps below move the file, may
    // load another preset and refresh the library, after which the pointer and the row no longer
    // hold.
    const FilePath file = preset->info.filePath;
    const bool live = model.isLive(row);
    // Kept as the newest backup copy instead of being unlinked.
    if (file.exists()) {
        // The backup folder has to exist before the file can be moved into it. The result is
        // dropped because the exists check after the rotation shows whether the move worked.
        static_cast<void>(backupPathFor(file, 1).parent().createFolders());
        rotateBackups(file, file, 1);
        if (file.exists()) return;  // it could not be moved: nothing is deleted
    }
    SonavireUIManager& root = *model.manager();
    // The replacement is loaded before the refresh, while the deleted preset is still in the
    // library and can serve as the starting point of the step. With A, B and C listed and B live,
    // -1 leads to A; with A live it wraps round to C.
    if (live) {
        PresetLoader loader(libraryOf(model), root, root.freezeFilter());
        if (PresetFilter* filter = root.presetFilter()) static_cast<void>(loadNextPreset(loader, *filter, -1));
    }
    PresetsManagerSharedData::noteSaved(file);
    // Comes last, because preset pointers are good only until the library is refreshed.
    libraryOf(model).refresh(true);
}

void unassignMidi(AvailablePresetsListBoxModel& model, const PresetListEntry& entry) {
    if (!entry.hasLoadMapping()) return;
    Aup& aup = model.manager()->aup();
    {
        const AupLock lock(aup, aup_level::kLists);
        // A null set, or one of another type, ends the call before the edit begins, and no change
        // is announced.
        auto* set = dynamic_cast<MidiMappingSet*>(aup.mappingSet().get());
        if (set == nullptr) return;
        set->beginEdit();
        set->removeMatchingMappings(entry.loadMapping);
        // Runs after the removal and before endEdit, so the order and the digest match the
        // mappings that remain.
        set->sortAndUpdateDigest();
        set->endEdit();
    }
    model.notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

}  // namespace

// The divisions round down and hours run on to two days: 3599 seconds give 59 minutes, 7199 give 1
// hours, 90000 give 25 hours and 86399999 give 999 days. The limits are tested in rising order, so
// each test relies on the ones before it.
std::string backupAgeText(std::time_t now, std::time_t modified) {
    const std::time_t d = now - modified;
    if (d <= 0 || d >= kThousandDays) return {};
    if (d < kMinute) return format("%lld seconds old", static_cast<long long>(d));
    if (d < kHour) return format("%lld minutes old", static_cast<long long>(d / kMinute));
    if (d < kTwoDays) return format("%lld hours old", static_cast<long long>(d / kHour));
    return format("%lld days old", static_cast<long long>(d / kDay));
}

void showPresetRowMenu(AvailablePresetsListBoxModel& model, AvailablePresetsListBoxModel::RowComponent& row,
                       juce::Component* button) {
    const int index = row.row();
    const PresetListEntry* e = model.entry(index);
    if (e == nullptr) return;
    // A copy, because the pointer leads into the model's entries, which a rebuild replaces.
    const PresetListEntry entry = *e;
    PresetsManager& library = libraryOf(model);
    const bool editable = entry.isUser();

    juce::PopupMenu moveTo;
    const std::vector<BankEntry>& banks = library.banks.banks;
    for (size_t i = 0; i < banks.size(); ++i) moveTo.addItem(kFirstBank + static_cast<int>(i), fromUtf8(banks[i].name));

    juce::PopupMenu menu;
    menu.addItem(kRename, "Rename preset", editable);
    menu.addSubMenu("Move to", moveTo, editable);
    menu.addItem(kDelete, "Delete preset", editable);
    const Preset* preset = library.findPreset(entry.bank, entry.name, nullptr);
    // The backup paths derive from the preset's own file, so the library must still know the
    // preset.
    if (!entry.builtIn && preset != nullptr) {
        // Read once, so that all ages in the menu refer to the same moment.
        const std::time_t now = wallClockTime();
        for (int k = 1; k <= kPresetBackupCount; ++k) {
            std::time_t modified = 0;
            // A gap doesn't end the loop, and the numbers keep their meaning: with copies 1 and 3
            // present, the menu shows #1 and #3 under the ids 1000 and 1002.
            if (!backupPresent(preset->info.filePath, k, modified)) continue;
            const std::string age = backupAgeText(now, modified);
            std::string text = "Load backup copy#" + std::to_string(k);
            if (!age.empty()) text += " (" + age + ")";
            menu.addItem(kFirstBackup + k - 1, fromUtf8(text));
        }
    }
    if (!entry.builtIn) menu.addItem(kOpenFolder, "Open the preset folder in file manager");
    menu.addItem(kAssignMidi, "Assign MIDI Event");
    if (entry.hasLoadMapping()) menu.addItem(kUnassignMidi, "Unassign MIDI Event");

    model.updateLookAndFeelTheme();
    // The answer holds the row weakly and checks that it still shows the
    // same preset; the row's owner (the list) owns the model too.
    showMenu(menu, button, [safe = SafeComponentPtr(&row), index, bank = entry.bank, name = entry.name](int id) {
        // The cast gives null for a row component that was deleted, so one test covers that case
        // too.
        auto* live = dynamic_cast<AvailablePresetsListBoxModel::RowComponent*>(safe.get());
        // Id 0 means the menu was dismissed. The index is compared because a list box reuses its
        // row components: after scrolling, the same component may show another row.
        if (id == 0 || live == nullptr || live->row() != index) return;
        AvailablePresetsListBoxModel& owner = live->model();
        const PresetListEntry* now = owner.entry(index);
        // The same index isn't enough, since a new filter or sort order may have put another
        // preset there; name and bank are compared with the copies taken when the menu opened.
        if (now == nullptr || now->bank != bank || now->name != name || owner.libraryPreset(index) == nullptr) return;
        performPresetRowMenuItem(owner, *live, id);
    });
}

void performPresetRowMenuItem(AvailablePresetsListBoxModel& model, AvailablePresetsListBoxModel::RowComponent& row,
                              int id) {
    const PresetListEntry* e = model.entry(row.row());
    if (e == nullptr) return;
    // Copied because deleting or moving the preset can change the model's entries while this
    // function still runs.
    const PresetListEntry entry = *e;
    PresetsManager& library = libraryOf(model);
    SonavireUIManager& root = *model.manager();
    if (id == kRename) {
        row.postRenameRequest();
    } else if (id == kDelete) {
        deletePreset(model, row.row());
    } else if (id == kAssignMidi) {
        model.postMidiLearnMessage(MidiMappingActionData::makeLoadPreset(entry.bank, entry.name));
    } else if (id == kUnassignMidi) {
        unassignMidi(model, entry);
    } else if (id == kOpenFolder) {
        if (const Preset* preset = library.findPreset(entry.bank, entry.name, nullptr)) {
            const FilePath folder = preset->info.filePath.parent();
            if (!folder.isInvalid() && !folder.isEmpty()) openPathInFileBrowser(folder, false);
        }
    } else if (id >= kFirstBackup && id < kFirstBackup + kPresetBackupCount) {
        // Turns the id back into the copy's number, which starts at 1: id 1001 loads copy 2.
        model.loadBackupCopy(row.row(), id - kFirstBackup + 1);
    } else if (id >= kFirstBank && id < kFirstBank + static_cast<int>(library.banks.banks.size())) {
        // Id 2003 is the bank at index 3. The name is copied because movePreset works on the
        // library that owns this bank list.
        const std::string bank = library.banks.banks[static_cast<size_t>(id - kFirstBank)].name;
        // The preset's name is passed as both the old and the new one, so only the bank changes.
        static_cast<void>(movePreset(library, root, entry.bank, entry.name, bank, entry.name, true, nullptr));
    }
}

}  // namespace qndl
