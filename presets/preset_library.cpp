// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/preset_library.h"

#include "bas/clock_source.h"
#include "bas/notices.h"
#include "bas/product.h"
#include "bas/user_folder_manager.h"
#include "formats/store/resource_store.h"
#include "formats/store/stream_providers.h"
#include "presets/instrument_identity.h"

#include <algorithm>

namespace qndl {
namespace {

// Builds and serves the single preset library of the process: acquire and release count its
// holders, and initialize fills it before the first view asks for presets. Each syncTo call first
// rescans the folders when that is due, then hands the view copies if the revision moved. A scan
// that changes something moves the revision, and the derived lists are then rebuilt from the
// loaded presets and the instrument data store. All of this works under the library's mutex, while
// the global pointer and the setup belong to the process-wide one. A folder change arrives only as
// an atomic flag, which the next scan consumes.
inline constexpr const char* kAssertSource = "pmgr";
inline constexpr const char* kBankAssertSource = "./pmgr";

PresetsManagerSharedData* gLibrary = nullptr;
// Belongs to the process, not to one library, so the count goes on when a library is deleted and
// another created.
std::atomic<int> gBuiltInFileReads{0};

PresetLibrarySetup& setupOfNewLibraries() {
    // Constructed on the first call, so the default file list is copied then and not during static
    // initialisation. Callers hold the process-wide mutex.
    static PresetLibrarySetup setup;
    return setup;
}

std::vector<DataFileKey> keysOf(const PresetLibrarySetup& setup) {
    if (!setup.keys.empty()) return setup.keys;
    size_t count = 0;
    const DataFileKey* keys = builtInDataFileKeys(count);
    return std::vector<DataFileKey>(keys, keys + count);
}

// "Sonavire LUMO3.6": the product name with the major and minor version.
std::string productWithVersion() {
    const std::string version = product::kVersion;
    // Finds the second dot: "3.6.2" is cut to "3.6". With a single dot the search finds nothing
    // and the whole text stays.
    const size_t minorEnd = version.find('.', version.find('.') + 1);
    return std::string(product::kName) + version.substr(0, minorEnd);
}

}  // namespace

const std::vector<std::string> kBuiltInPresetFiles = {
    "builtin_presets_grands.dat",   "builtin_presets_uprights.dat",   "builtin_presets_electric.dat",
    "builtin_presets_historic.dat", "builtin_presets_harpsichords.dat", "builtin_presets_percussion.dat",
    "builtin_presets_extras.dat",
};

const FilePath& BankEntry::firstFolder() const {
    QNDL_SPEC_ASSERT(kBankAssertSource, 69, !folders.empty());
    return folders.front();
}

PresetsManagerSharedData* PresetsManagerSharedData::acquire() {
    ScopedLock global(globalMutex());
    if (gLibrary == nullptr) gLibrary = new PresetsManagerSharedData(setupOfNewLibraries());
    QNDL_SPEC_ASSERT(kAssertSource, 483, gLibrary != nullptr);
    // The new holder is counted while the process-wide mutex is still held, so a release on
    // another thread cannot delete the library between the lookup and the count.
    ScopedLock lock(gLibrary->mutex_);
    ++gLibrary->refCount_;
    return gLibrary;
}

void PresetsManagerSharedData::release() {
    ScopedLock global(globalMutex());
    QNDL_SPEC_ASSERT(kAssertSource, 494, refCount_ > 0);
    QNDL_SPEC_ASSERT(kAssertSource, 495, this == gLibrary);
    bool last = false;
    {
        // This lock must end before the delete below, because the mutex is a member of the object.
        // The process-wide one stays held, so nobody can acquire the library meanwhile.
        ScopedLock lock(mutex_);
        last = --refCount_ == 0;
    }
    if (!last) return;
    gLibrary = nullptr;
    delete this;
}

void PresetsManagerSharedData::setSetup(const PresetLibrarySetup& setup) {
    ScopedLock global(globalMutex());
    setupOfNewLibraries() = setup;
}

PresetLibrarySetup PresetsManagerSharedData::setupOfNextLibrary() {
    ScopedLock global(globalMutex());
    return setupOfNewLibraries();
}

bool PresetsManagerSharedData::exists() {
    ScopedLock global(globalMutex());
    return gLibrary != nullptr;
}

int PresetsManagerSharedData::builtInFileReads() {
    return gBuiltInFileReads.load();
}

PresetsManagerSharedData::PresetsManagerSharedData(const PresetLibrarySetup& setup)
    : store_(keysOf(setup)), builtInFiles_(setup.builtInFiles) {
    // The built-in files are read from the resource store, which the
    // library keeps open as long as it lives.
    PResources::acquire();
    UserFolderManager::acquire();
    UserFolderManager::instance().foldersChanged.connect(this, &PresetsManagerSharedData::onUserFoldersChanged);
}

PresetsManagerSharedData::~PresetsManagerSharedData() {
    // Disconnecting comes first, so that no folders-changed signal can reach an object whose
    // members are being destroyed. The two shared services are then released in the reverse order
    // of the constructor.
    disconnectAll();
    UserFolderManager::release();
    {
        ScopedLock lock(mutex_);
        presets_.clear();
    }
    PResources::release();
}

void PresetsManagerSharedData::initialize() {
    ScopedLock lock(mutex_);
    // Every holder may call this; only the first call does the work.
    if (initialized_) return;
    for (const std::string& name : builtInFiles_) loadBuiltInFile(name);
    const UserFolderManager& folders = UserFolderManager::instance();
    banks_.roots = {folders.getPresetsFolder(UserFolderManager::kUserRoot),
                    folders.getPresetsFolder(UserFolderManager::kAllUsersRoot)};
    // Add-ons join before the instrument list is made, so that their
    // instruments are available from the start.
    scanAddons();
    rebuildInstrumentList();
    ++revision_;
    initialized_ = true;
    // Zero stands for "no scan yet", so the first syncTo scans at once, without waiting for the
    // delay; only then are user presets read.
    lastScanTime_ = 0;
}

// Returns the entry of this path, adding one when there is none, so a path is listed once. The
// reference points into a vector and is good only until another entry is added.
DataFileEntry& PresetsManagerSharedData::findOrAddDataFile(const FilePath& path, bool builtIn) {
    for (DataFileEntry& entry : dataFiles_) {
        if (entry.path != path) continue;
        QNDL_SPEC_ASSERT(kAssertSource, 82, entry.builtIn == builtIn);
        return entry;
    }
    DataFileEntry entry;
    entry.builtIn = builtIn;
    entry.path = path;
    dataFiles_.push_back(entry);
    return dataFiles_.back();
}

void PresetsManagerSharedData::loadBuiltInFile(const std::string& entryName) {
    auto provider = std::make_unique<UStreamProviderForPResourcesData>(entryName);
    // The name must be taken before the provider is moved into the store below.
    const FilePath path(provider->name(), true);
    DataFileEntry& entry = findOrAddDataFile(path, true);
    LoadStatus status;
    ++gBuiltInFileReads;
    store_.loadDataFile(std::move(provider), presets_, true, entry.texts, status);
    if (status.code != kDataFileOk) fatalError("Could not initialize %s -- please reinstall", productWithVersion().c_str());
    entry.loading = 0;
    if (presets_.empty()) fatalError("0 presets!");
}

void PresetsManagerSharedData::rescanIfDue(bool force) {
    // Exchange reads and clears the mark in one step, so a folder change that arrives during the
    // scan is kept for the next one. The scan is then forced, since the user presets have just
    // been dropped.
    if (foldersStale_.exchange(false)) {
        restartUserFolders();
        force = true;
    }
    const std::time_t now = wallClockTime();
    // Whole seconds are compared: after a scan at 100, a call at 103 does nothing and one at 104
    // scans. The caller holds the library's mutex.
    if (!force && lastScanTime_ != 0 && !(now - lastScanTime_ > 3)) return;
    // Taken after a possible restart, which has already rebuilt the lists for its own revision
    // step. Only what the scans below change leads to another rebuild.
    const int32_t before = revision_;
    lastScanTime_ = now;
    scanAddons();
    scanUserPresets();
    rereadSavedFiles();
    if (revision_ != before) rebuildDerivedLists();
}

void PresetsManagerSharedData::noteSaved(const FilePath& path) {
    ScopedLock global(globalMutex());
    // Without a library there is nothing to note: one created later starts with no presets and
    // reads the folders itself.
    if (gLibrary == nullptr) return;
    ScopedLock lock(gLibrary->mutex_);
    gLibrary->savedFiles_.push_back(path);
}

void PresetsManagerSharedData::onUserFoldersChanged() { foldersStale_.store(true); }

void PresetsManagerSharedData::restartUserFolders() {
    presetWatcher_.clear();
    addonWatcher_.clear();
    const UserFolderManager& folders = UserFolderManager::instance();
    banks_.banks.clear();
    banks_.roots = {folders.getPresetsFolder(UserFolderManager::kUserRoot),
                    folders.getPresetsFolder(UserFolderManager::kAllUsersRoot)};
    // Only user presets go; built-in and add-on presets stay in the list.
    presets_.erase(std::remove_if(presets_.begin(), presets_.end(),
                                  [](const std::unique_ptr<Preset>& p) { return p->info.kind == PresetInfo::kUser; }),
                   presets_.end());
    // Whatever the new folders hold, no view may keep the old folders' presets.
    ++revision_;
    rebuildDerivedLists();
}

// The order matters: identities are copied from the new instrument list, and the defaults are then
// looked up by those identities.
void PresetsManagerSharedData::rebuildDerivedLists() {
    rebuildInstrumentList();
    updatePresetIdentities();
    applyPendingDefaults();
}

void PresetsManagerSharedData::rebuildInstrumentList() {
    instruments_.clear();
    for (const auto& preset : presets_) {
        // User presets never make an instrument available; they can only refer to one that a
        // library preset has named.
        if (preset->info.kind == PresetInfo::kUser) continue;
        const InstrumentId& id = preset->values.instrument;
        const bool listed = std::any_of(instruments_.begin(), instruments_.end(),
                                        [&](const InstrumentEntry& e) { return e.id == id; });
        if (listed) continue;
        const StoredInstrumentData* data = store_.findInstrumentData(id);
        // An instrument without stored data is left out, though a later preset naming it is
        // checked again.
        if (data == nullptr) continue;
        InstrumentEntry entry;
        entry.id = id;
        entry.instrumentClass = data->data.info.category;
        entry.dataFilePath = preset->info.filePath;
        entry.builtIn = preset->info.kind == PresetInfo::kBuiltInLibrary;
        entry.rank = 0;
        if (!entry.builtIn) {
            // Holds unless a data file with the preset's path is found, which puts add-ons of
            // unlisted files after those with a smaller rank.
            entry.rank = kUnknownDataFileRank;
            for (const DataFileEntry& file : dataFiles_)
                if (file.path == preset->info.filePath) entry.rank = file.texts.rank;
        }
        entry.fileIndex = data->fileIndex;
        instruments_.push_back(std::move(entry));
    }
    std::sort(instruments_.begin(), instruments_.end(), instrumentEntryLess);
}

void PresetsManagerSharedData::updatePresetIdentities() {
    for (const auto& preset : presets_) {
        InstrumentId& id = preset->values.instrument;
        for (const InstrumentEntry& entry : instruments_) {
            if (entry.id != id) continue;
            // The two are already equal in name and variant; the assignment, through a reference
            // into the preset, brings over the display label of the listed entry.
            id = entry.id;
            break;
        }
    }
}

void PresetsManagerSharedData::applyPendingDefaults() {
    // May be taken again while syncTo holds it, because the mutex is recursive.
    ScopedLock lock(mutex_);
    for (const auto& preset : presets_) {
        if (!preset->values.defaultsPending) continue;
        const StoredInstrumentData* data = store_.findInstrumentData(preset->values.instrument);
        // Presets whose instrument data is not loaded keep their pending mark and get another try
        // at the next rebuild.
        if (data != nullptr) UserValues::applyInstrumentDefaults(preset->values, &data->data);
    }
}

bool PresetsManagerSharedData::syncTo(LibraryPresets& presets, PresetBanks& banks,
                                      std::vector<InstrumentEntry>& instruments,
                                      std::vector<std::string>& resourceNames, std::vector<DataFileEntry>& dataFiles,
                                      bool force, int32_t& seenRevision) {
    ScopedLock lock(mutex_);
    // Must come before the comparison, so that changes found by this scan reach the view in the
    // same call.
    rescanIfDue(force);
    if (seenRevision == revision_) return false;
    presets.clear();
    presets.reserve(presets_.size());
    // Each view gets its own Preset objects, so changing or deleting them does not touch the
    // library's.
    for (const auto& preset : presets_) presets.push_back(std::make_unique<Preset>(*preset));
    banks = banks_;
    instruments = instruments_;
    dataFiles = dataFiles_;
    resourceNames = store_.blobNames();
    seenRevision = revision_;
    return true;
}

bool PresetsManagerSharedData::getInstrumentData(const InstrumentId& id, const StoredInstrumentData*& data,
                                                 std::vector<SampleReference>& references) {
    ScopedLock lock(mutex_);
    data = store_.findInstrumentData(id);
    if (data == nullptr) return false;
    for (int32_t index : data->data.attackSampleKeys)
        if (!store_.addSampleReference(references, data->sampleSetName, 0, index)) return false;
    // Kind 0 above takes one index per attack key; kinds 1 to 3 have the single index 0. With 88
    // keys that makes 91 calls when none fails.
    for (int32_t kind = 1; kind <= 3; ++kind)
        if (!store_.addSampleReference(references, data->sampleSetName, kind, 0)) return false;
    return true;
}

const StoredInstrumentData* PresetsManagerSharedData::findInstrumentData(const InstrumentId& id) {
    ScopedLock lock(mutex_);
    return store_.findInstrumentData(id);
}

void PresetsManagerSharedData::getEmbeddedResource(const std::string& name, std::vector<char>& bytes) {
    ScopedLock lock(mutex_);
    // Clearing keeps a failed lookup from leaving the caller's former bytes in place.
    if (!store_.copyBlob(name, bytes)) bytes.clear();
}

int32_t PresetsManagerSharedData::revision() const {
    ScopedLock lock(mutex_);
    return revision_;
}

int32_t PresetsManagerSharedData::referenceCount() const {
    ScopedLock lock(mutex_);
    return refCount_;
}

}  // namespace qndl
