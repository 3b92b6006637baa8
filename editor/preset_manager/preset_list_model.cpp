// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/preset_list_model.h"

#include "bas/cfile_ustream.h"
#include "editor/preset_filter.h"
#include "editor/preset_loading.h"
#include "editor/preset_manager/preset_list_row.h"
#include "editor/preset_stepping.h"
#include "editor/toolbar/preset_backups.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "formats/preset/fxp_file.h"
#include "gui/drawing.h"
#include "midi/mapping_action_data.h"
#include "params/sync/all_user_params_record.h"
#include "presets/presets_manager.h"

#include <filesystem>
#include <system_error>

namespace qndl {
namespace {

// Feeds a juce::ListBox with the presets that pass the filter and loads them on request. rebuild()
// copies what the rows show into entries_, and the callbacks read it by row number through
// entry(). Actions go from the row to its bank and name and look the preset up afresh, so no
// preset pointer outlives a call. rebuild() does not notify the list box, so its caller has to
// refresh it. Painting does nothing until setListBox() has been called.
constexpr juce::uint32 kColumnLine = 0xffd0d0d0;
constexpr float kOddRowAlpha = 0.1f;

PresetsManager& libraryOf(const UILink& link) { return link.manager()->processor().getPresetsManager(); }

// The error_code overload keeps a missing or unreadable path from throwing; such a path simply
// counts as not regular.
bool isRegularFile(const FilePath& path) {
    std::error_code failed;
    return std::filesystem::is_regular_file(path.toString(), failed) && !failed;
}

}  // namespace

AvailablePresetsListBoxModel::AvailablePresetsListBoxModel(UILink* parent, const XUIElement& rowTemplate)
    : UILink(parent), rowTemplate_(rowTemplate) {
    rebuild();
}

AvailablePresetsListBoxModel::~AvailablePresetsListBoxModel() = default;

void AvailablePresetsListBoxModel::rebuild() {
    SonavireUIManager& root = *manager();
    PresetsManager& library = libraryOf(*this);
    std::vector<FilteredPresetEntry> list;
    // Without a filter the list stays empty, and so do the entries.
    if (PresetFilter* filter = root.presetFilter()) static_cast<void>(buildFilteredPresetList(*filter, library, list, true));
    // Entries that survive the resize keep their old values, so the loop must assign every field,
    // loadMapping included when no mapping is found.
    entries_.resize(list.size());
    Aup& aup = root.aup();
    // Held through the whole loop, because set and found point into the mapping set that the lock
    // guards.
    const AupLock lock(aup, aup_level::kLists);
    const auto* set = dynamic_cast<const MidiMappingSet*>(aup.mappingSet().get());
    for (size_t i = 0; i < list.size(); ++i) {
        const Preset& preset = *list[i].preset;
        PresetListEntry& e = entries_[i];
        e.name = preset.info.name;
        e.bank = preset.info.bank;
        e.instrumentName = preset.values.instrument.name;
        e.instrumentVariant = preset.values.instrument.variant;
        e.instrumentLabel = preset.values.instrument.label;
        e.builtIn = preset.info.kind == PresetInfo::kBuiltInLibrary;
        e.addOn = preset.info.kind == PresetInfo::kAddOnLibrary;
        // Only a flag: presets whose instrument is not found stay in the list, and the row greys
        // the instrument's name.
        e.instrumentAvailable = findInstrumentEntry(library.instruments, preset.values.instrument) != nullptr;
        const MidiMapping* found =
            set != nullptr ? set->findMappingForAction(MidiMappingActionData::makeLoadPreset(e.bank, e.name)) : nullptr;
        e.loadMapping = found != nullptr ? *found : MidiMapping();
    }
}

void AvailablePresetsListBoxModel::setListBox(juce::ListBox* list, std::vector<int> columnEdges) {
    list_ = list;
    columnEdges_ = std::move(columnEdges);
}

// The range check that the other methods lean on: a row of -1 or one left over from a longer list
// yields null, and they then do nothing.
const PresetListEntry* AvailablePresetsListBoxModel::entry(int row) const {
    if (row < 0 || row >= static_cast<int>(entries_.size())) return nullptr;
    return &entries_[static_cast<size_t>(row)];
}

const Preset* AvailablePresetsListBoxModel::libraryPreset(int row) const {
    const PresetListEntry* e = entry(row);
    return e != nullptr ? libraryOf(*this).findPreset(e->bank, e->name, nullptr) : nullptr;
}

// Bank and name are compared under one lock, so both belong to the same live preset.
bool AvailablePresetsListBoxModel::isLive(int row) const {
    const PresetListEntry* e = entry(row);
    if (e == nullptr) return false;
    Aup& aup = manager()->aup();
    const AupLock lock(aup, aup_level::kValues);
    return aup.presetInfo().bank == e->bank && aup.presetInfo().name == e->name;
}

bool AvailablePresetsListBoxModel::loadRow(int row) {
    const Preset* preset = libraryPreset(row);
    if (preset == nullptr) return false;
    SonavireUIManager& root = *manager();
    PresetLoader loader(libraryOf(*this), root, root.freezeFilter());
    return loader.loadPreset(preset, true);
}

// Reads the backup into a local preset and loads that, leaving the library's own preset untouched.
// Each check returns silently, as there is no result to report a failure through.
void AvailablePresetsListBoxModel::loadBackupCopy(int row, int k) {
    const Preset* stored = libraryPreset(row);
    if (stored == nullptr || k < 1 || k > kPresetBackupCount) return;
    const FilePath backup = backupPathFor(stored->info.filePath, k);
    // Only a regular file: a FIFO or a device of that name must not block.
    if (!isRegularFile(backup)) return;
    Preset copy;
    copy.info.filePath = stored->info.filePath;
    std::string error;
    CFileUStream stream;
    if (!stream.open(backup.toString(), "rb")) return;
    loadFxp(copy, stream, error);
    stream.close();
    // The error text is the only sign of a failed read, so a partly filled copy stops here.
    if (!error.empty()) return;
    // Set after the read so that the library's name and bank replace whatever loadFxp() put there;
    // isLive() then matches this row.
    copy.info.name = stored->info.name;
    copy.info.bank = stored->info.bank;
    SonavireUIManager& root = *manager();
    PresetLoader loader(libraryOf(*this), root, root.freezeFilter());
    static_cast<void>(loader.loadPreset(&copy, false));
}

void AvailablePresetsListBoxModel::paintListBoxItem(int row, juce::Graphics& g, int width, int height,
                                                    bool selected) {
    if (entry(row) == nullptr || list_ == nullptr) return;
    g.setFont(font_);
    if (selected) {
        drawListRowSelection(g, *list_, 0, list_->getRowHeight());
    } else if (row % 2 == 1) {
        // Ends the stripe 3 pixels short of the visible row width: with a list 300 wide and 285
        // visible, min(300, 282) fills 282 pixels.
        const int fill = std::min(list_->getWidth(), list_->getVisibleRowWidth() - 3);
        g.setColour(list_->getLookAndFeel().findColour(juce::TextButton::buttonColourId).withAlpha(kOddRowAlpha));
        g.fillRect(0, 0, std::min(fill, width), height);
    }
    g.setColour(juce::Colour(kColumnLine));
    for (int x : columnEdges_) g.drawVerticalLine(x, 0.0f, static_cast<float>(height));
}

// The list box owns the returned component and offers it again as existing, so a row component is
// created only when there is none and is otherwise rebound. A component of another type is handed
// back unchanged rather than leaked.
juce::Component* AvailablePresetsListBoxModel::refreshComponentForRow(int row, bool, juce::Component* existing) {
    if (entry(row) == nullptr) return existing;
    auto* rowComponent = dynamic_cast<RowComponent*>(existing);
    if (existing != nullptr && rowComponent == nullptr) {
        QNDL_ASSERT(false);
        return existing;
    }
    if (rowComponent == nullptr) rowComponent = new RowComponent(*this, rowTemplate_);
    rowComponent->bind(row);
    return rowComponent;
}

// Also called by RowComponent::mouseDown(), since the row components cover the list's own rows.
// Skipping the live preset keeps a second click from reloading it and dropping edits.
void AvailablePresetsListBoxModel::listBoxItemClicked(int row, const juce::MouseEvent&) {
    if (entry(row) == nullptr || isLive(row)) return;
    static_cast<void>(loadRow(row));
}

// Has no live check, unlike a click: Return on the live preset loads it again.
void AvailablePresetsListBoxModel::returnKeyPressed(int lastRow) {
    if (entry(lastRow) != nullptr) static_cast<void>(loadRow(lastRow));
}

}  // namespace qndl
