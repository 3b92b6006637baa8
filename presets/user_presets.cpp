// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/user_presets.h"

#include "bas/mem_ustream.h"
#include "bas/notices.h"
#include "bas/regular_file.h"
#include "bas/user_folder_manager.h"
#include "formats/preset/fxp_file.h"
#include "formats/store/stream_providers.h"
#include "presets/preset_library.h"

#include <algorithm>

namespace qndl {
namespace {

// Keeps the library's user presets and add-on instruments in step with the files on disk. Two
// directory watchers report changes to scanUserPresets and scanAddons, and rereadSavedFiles works
// through a list of files by itself; both preset paths end in loadUserPreset and
// removePresetsAtPath. Where a file lies decides its bank, through bankNameFor. Changes to the
// preset list and to the state of add-on files raise revision_. Nothing here locks the library's
// mutex, so the caller must hold it.
inline constexpr const char* kAssertSource = "pmgr";

// An FXP file holds a 60-byte header and at most 400000 bytes of archive.
inline constexpr size_t kMaxFxpFileBytes = 1 << 20;
// Depths count from a watched root: for presets, root/Mine is at depth 1 and root/Mine/Warm.fxp at
// depth 2.
inline constexpr int kBankFolderDepth = 1;
inline constexpr int kBankFileDepth = 2;
inline constexpr int kAddonFileDepth = 1;

bool isPresent(const DirectoryChange& change) {
    return change.state == DirectoryChange::kNew || change.state == DirectoryChange::kModified;
}

}  // namespace

// With a root /a/Presets, both /a/Presets/Mine and /a/Presets/Mine/Warm.fxp give "Mine". The root
// itself and folders nested deeper give an empty name, which the callers below take as not being a
// bank.
std::string PresetBanks::bankNameFor(const FilePath& path) const {
    QNDL_SPEC_ASSERT(kAssertSource, 120, !roots.empty());
    QNDL_SPEC_ASSERT(kAssertSource, 122, path.isAbsolute());
    const FilePath folder = path.isFile() ? path.parent() : path;
    for (const FilePath& root : roots)
        if (root.isPrefixOf(folder) && root.components.size() + 1 == folder.components.size())
            return folder.componentFromEnd(0);
    return std::string();
}

void PresetBanks::addBankFolder(const FilePath& folder) {
    const std::string name = bankNameFor(folder);
    if (name.empty()) return;
    for (BankEntry& bank : banks) {
        if (bank.name != name) continue;
        // A folder can be reported again when it is modified, so it is listed only once.
        if (std::find(bank.folders.begin(), bank.folders.end(), folder) == bank.folders.end())
            bank.folders.push_back(folder);
        return;
    }
    banks.push_back(BankEntry{name, {folder}});
}

void PresetBanks::removeBankFolder(const FilePath& folder) {
    const std::string name = bankNameFor(folder);
    if (name.empty()) return;
    for (BankEntry& bank : banks)
        if (bank.name == name) bank.folders.remove(folder);
    // Dropping at once keeps the rule that a listed bank has at least one folder; a bank that also
    // exists under the other root stays.
    dropEmptyBanks();
}

void PresetBanks::dropEmptyBanks() {
    banks.erase(std::remove_if(banks.begin(), banks.end(), [](const BankEntry& b) { return b.folders.empty(); }),
                banks.end());
}

void PresetBanks::setUserPresetLocation(const FilePath& file, Preset& preset) const {
    FilePath path = file;
    // bankNameFor asserts an absolute path, so a relative one must be completed before the bank is
    // derived.
    if (!path.isAbsolute()) path = UserFolderManager::instance().getPresetsFolder(UserFolderManager::kUserRoot).childFile(file.toString());
    preset.info.kind = PresetInfo::kUser;
    setFilePath(preset.info, path);
    setBank(preset.info, bankNameFor(path));
    std::string name = path.componentFromEnd(0);
    // Only the last extension goes: "Soft.Pad.fxp" is named "Soft.Pad".
    if (path.hasExtension("fxp")) name.erase(name.rfind('.'));
    setName(preset.info, name);
}

const BankEntry* findBankEntry(const std::vector<BankEntry>& banks, const std::string& name) {
    for (const BankEntry& bank : banks)
        if (bank.name == name) return &bank;
    return nullptr;
}

void PresetsManagerSharedData::scanUserPresets() {
    presetWatcher_.beginPass();
    // Walking backwards adds the all-users root before the user's. The order matters because
    // addOrReplacePreset lets the later load win when both roots hold the same bank and name.
    for (auto root = banks_.roots.rbegin(); root != banks_.roots.rend(); ++root)
        presetWatcher_.addRoot(*root, kBankFileDepth, 0);
    DirectoryChange change;
    while (presetWatcher_.next(change)) {
        const bool folder = change.path.isFolder();
        if (change.state == DirectoryChange::kRemoved) {
            if (!folder)
                removePresetsAtPath(change.path);
            else if (change.depth == kBankFolderDepth)
                banks_.removeBankFolder(change.path);
        } else if (isPresent(change)) {
            // An FXP file directly in a root, at depth 1, belongs to no bank and is passed over.
            if (folder && change.depth == kBankFolderDepth)
                banks_.addBankFolder(change.path);
            else if (!folder && change.depth == kBankFileDepth && change.path.hasExtension("fxp"))
                loadUserPreset(change.path);
        }
    }
}

void PresetsManagerSharedData::rereadSavedFiles() {
    std::vector<FilePath> saved;
    // The swap empties the member first, so each noted file is handled once and a later call
    // starts from a fresh list.
    saved.swap(savedFiles_);
    for (const FilePath& file : saved) {
        // Only files of a bank folder are user presets.
        const bool inBank = std::any_of(banks_.roots.begin(), banks_.roots.end(), [&](const FilePath& root) {
            return root.isPrefixOf(file) && root.components.size() + 2 == file.components.size();
        });
        if (!inBank || !file.hasExtension("fxp")) continue;
        // The old preset goes before the file is read, so a file that has vanished or no longer
        // loads leaves none behind.
        removePresetsAtPath(file);
        if (file.exists()) loadUserPreset(file);
    }
}

void PresetsManagerSharedData::loadUserPreset(const FilePath& file) {
    // Only a regular file is read (a FIFO or a device is skipped at once).
    std::vector<unsigned char> bytes;
    if (!readRegularFile(file.toString(), kMaxFxpFileBytes, bytes) || bytes.empty()) return;
    MemUStream stream(bytes.data(), bytes.size(), file.toString());
    // The preset is built completely on the side; an error drops it here and leaves the library's
    // list and revision untouched.
    auto preset = std::make_unique<Preset>();
    resetPresetInfo(preset->info, PresetInfo::kUser);
    banks_.setUserPresetLocation(file, *preset);
    std::string error;
    loadFxp(*preset, stream, error);
    if (!error.empty()) return;
    addOrReplacePreset(std::move(preset));
}

// Bank and name together identify a preset, and the kind is not compared. A replacement takes over
// the old slot, so the positions of the other presets stay the same; the old object is destroyed
// on the spot. The revision rises in either case.
void PresetsManagerSharedData::addOrReplacePreset(std::unique_ptr<Preset> preset) {
    QNDL_SPEC_ASSERT(kAssertSource, 566, preset != nullptr);
    ++revision_;
    for (auto& slot : presets_) {
        QNDL_SPEC_ASSERT(kAssertSource, 569, slot != nullptr);
        if (slot->info.bank == preset->info.bank && slot->info.name == preset->info.name) {
            slot = std::move(preset);
            return;
        }
    }
    presets_.push_back(std::move(preset));
}

void PresetsManagerSharedData::removePresetsAtPath(const FilePath& file) {
    // Matching by path, not by name, spares a preset of the same bank and name that was loaded
    // from the other root.
    const auto end = std::remove_if(presets_.begin(), presets_.end(),
                                    [&](const std::unique_ptr<Preset>& p) { return p->info.filePath == file; });
    if (end == presets_.end()) return;
    presets_.erase(end, presets_.end());
    ++revision_;
}

// Removals are not acted on, since a loaded add-on stays in the store.
void PresetsManagerSharedData::scanAddons() {
    const UserFolderManager& folders = UserFolderManager::instance();
    addonWatcher_.beginPass();
    addonWatcher_.addRoot(folders.getAddonsFolder(UserFolderManager::kAllUsersRoot), kAddonFileDepth, 0);
    addonWatcher_.addRoot(folders.getAddonsFolder(UserFolderManager::kUserRoot), kAddonFileDepth, 0);
    DirectoryChange change;
    while (addonWatcher_.next(change))
        if (isPresent(change) && change.path.isFile() && change.depth == kAddonFileDepth &&
            change.path.hasExtension("snv"))
            loadAddon(change.path);
}

void PresetsManagerSharedData::loadAddon(const FilePath& file) {
    // A file loaded once stays loaded: its records and samples are in the
    // store until the library goes.
    for (const DataFileEntry& entry : dataFiles_)
        if (entry.path == file && entry.loading == 0) return;
    const std::string path = file.toString();
    LoadStatus status;
    if (!isRegularFile(path)) {
        status.code = kDataFileOpenFailed;
        status.text = "not a regular file";
    }
    // The entry is made before the load, so a file that fails also has a place to record its
    // error.
    DataFileEntry& entry = findOrAddDataFile(file, false);
    if (status.code == kDataFileOk)
        store_.loadDataFile(std::make_unique<UStreamProviderForFile>(path), presets_, false, entry.texts, status);
    if (status.code != kDataFileOk) {
        warningNotice("The add-on instrument file %s could not be loaded: %s", path.c_str(), status.text.c_str());
        // The failure is news for the lists (the add-on page shows it), once.
        if (entry.loadError != status.code) {
            entry.loadError = status.code;
            ++revision_;
        }
        return;
    }
    // The zero is what the check at the top looks for: later reports of this file return early.
    entry.loading = 0;
    entry.loadError = kDataFileOk;
    ++revision_;
}

}  // namespace qndl
