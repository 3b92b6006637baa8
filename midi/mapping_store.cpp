// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/mapping_store.h"

#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "bas/notices.h"
#include "bas/regular_file.h"
#include "bas/replacing_file_writer.h"
#include "bas/timing.h"
#include "bas/user_folder_manager.h"
#include "midi/mapping_file.h"

namespace qndl {

namespace {

constexpr const char* kAssertSource = "midimappings_manager";

constexpr std::uint32_t kGuardLive = 0x4D4D4C56;  // "MMLV"
constexpr std::uint32_t kGuardDead = 0x4D4D4444;  // "MMDD"
// scanIsDue multiplies the interval by this: 10.0 seconds give 10,000,000,000 ticks, more than 32
// bits hold.
constexpr std::uint64_t kTicksPerSecond = 1000000000ull;
// A mapping file is one chunk: its header and at most the largest payload.
constexpr size_t kMaxFileBytes = Archive::kMaxChunkBytes + 8;

// Created, cleared and looked up under globalMutex. It is a plain pointer because the object
// deletes itself on its last release.
MidiMappingsManagerSharedData* gShared = nullptr;

// Holds the user folders for the length of a call that needs them.
class UserFoldersHold {
public:
    UserFoldersHold() { UserFolderManager::acquire(); }
    ~UserFoldersHold() { UserFolderManager::release(); }
    // A copy would release the folders a second time for a single acquire.
    UserFoldersHold(const UserFoldersHold&) = delete;
    UserFoldersHold& operator=(const UserFoldersHold&) = delete;
};

std::unique_ptr<StoredMidiMappingSet> builtInSet(int which) {
    auto set = std::make_unique<StoredMidiMappingSet>();
    set->makeBuiltIn(which);
    // This flag makes addSet keep the entry when a file set of the same name arrives.
    set->builtIn = true;
    return set;
}

bool isBuiltInName(const std::string& name) {
    return name == MidiMappingSet::kMinimalisticName || name == MidiMappingSet::kFullFeaturedName;
}

// A name that can only ever be one file name inside the mapping folder.
bool isSafeSetName(const std::string& name) {
    if (name.empty() || name.size() > MidiMappingsManager::kMaxSetNameBytes) return false;
    // The length 3 is given explicitly because the list ends in a NUL; without it the string would
    // stop before that character and NUL would not be searched for.
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return false;
    return name.find("..") == std::string::npos;
}

}  // namespace

// ----- the shared object -----

MidiMappingsManagerSharedData::MidiMappingsManagerSharedData() {
    UserFolderManager::acquire();
    UserFolderManager::instance().foldersChanged.connect(this, &MidiMappingsManagerSharedData::onUserFoldersChanged);
}

MidiMappingsManagerSharedData::~MidiMappingsManagerSharedData() {
    // Disconnecting comes first, so that the folder signal cannot reach an object whose members
    // are being torn down.
    disconnectAll();
    sets_.clear();
    UserFolderManager::release();
}

MidiMappingsManagerSharedData* MidiMappingsManagerSharedData::acquire() {
    ScopedLock global(globalMutex());
    if (gShared == nullptr) gShared = new MidiMappingsManagerSharedData();
    QNDL_SPEC_ASSERT(kAssertSource, 148, gShared != nullptr);
    // The lock order is the global mutex, then mutex_, as in release and noteSaved; taking them
    // the other way round could deadlock.
    ScopedLock hold(gShared->mutex_);
    ++gShared->refCount_;
    return gShared;
}

void MidiMappingsManagerSharedData::release() {
    ScopedLock global(globalMutex());
    QNDL_SPEC_ASSERT(kAssertSource, 159, refCount_ != 0);
    QNDL_SPEC_ASSERT(kAssertSource, 160, this == gShared);
    // The result is carried out of the block because mutex_ must be unlocked before delete
    // destroys it. The global mutex stays held, so no acquire can pick up the object in between.
    bool last = false;
    {
        ScopedLock hold(mutex_);
        last = --refCount_ == 0;
    }
    if (last) {
        gShared = nullptr;
        delete this;
    }
}

int MidiMappingsManagerSharedData::generation() const {
    ScopedLock hold(mutex_);
    return generation_;
}

int MidiMappingsManagerSharedData::referenceCount() const {
    ScopedLock hold(mutex_);
    return refCount_;
}

void MidiMappingsManagerSharedData::addSet(std::unique_ptr<StoredMidiMappingSet> set) {
    QNDL_SPEC_ASSERT(kAssertSource, 188, set != nullptr);
    // loadFile and addBuiltInSets call this with the mutex already held, which works only because
    // it is recursive.
    ScopedLock hold(mutex_);
    bool placed = false;
    for (std::unique_ptr<StoredMidiMappingSet>& entry : sets_) {
        QNDL_SPEC_ASSERT(kAssertSource, 191, entry != nullptr);
        if (entry->getName() != set->getName()) continue;
        // A file set is replaced in place and keeps its position. Against a built-in entry the new
        // set is simply dropped on return, yet it counts as placed and is not appended.
        if (!entry->builtIn) entry = std::move(set);
        placed = true;
        break;
    }
    if (!placed) sets_.push_back(std::move(set));
    // This also counts when a built-in name caused the new set to be dropped, so managers then
    // renew their copies once more.
    ++generation_;
}

void MidiMappingsManagerSharedData::removeSetsWithPath(const FilePath& path) {
    ScopedLock hold(mutex_);
    const size_t before = sets_.size();
    std::erase_if(sets_, [&](const std::unique_ptr<StoredMidiMappingSet>& s) { return s->path == path; });
    if (sets_.size() != before) ++generation_;
}

void MidiMappingsManagerSharedData::addBuiltInSets() {
    ScopedLock hold(mutex_);
    // Starting from an empty list puts "Minimalistic" at index 0, which getFirstSet relies on.
    QNDL_SPEC_ASSERT(kAssertSource, 175, sets_.empty());
    addSet(builtInSet(MidiMappingSet::kMinimalisticSet));
    addSet(builtInSet(MidiMappingSet::kFullFeaturedSet));
}

void MidiMappingsManagerSharedData::addBuiltInSetsOnce() {
    ScopedLock hold(mutex_);
    if (builtInsAdded_) return;
    addBuiltInSets();
    // The first call takes the generation from 0 to 3: one step for each built-in set and one
    // here. A new manager starts at 0 and therefore sees a difference.
    ++generation_;
    builtInsAdded_ = true;
    scanned_ = false;
}

void MidiMappingsManagerSharedData::loadFile(const FilePath& path) {
    if (path.isInvalid()) return;
    ScopedLock hold(mutex_);
    // Only a regular file is read: a FIFO or a device in the folder is
    // skipped at once instead of blocking the scan.
    std::vector<unsigned char> bytes;
    if (!readRegularFile(path.toString(), kMaxFileBytes, bytes)) return;
    MemUStream stream(bytes.data(), bytes.size(), path.toString());
    Archive archive(stream, true);
    auto set = std::make_unique<StoredMidiMappingSet>();
    set->beginEdit();
    set->setName(path.baseNameFromEnd(0));
    set->path = path;
    // Any return before addSet leaves a set loaded earlier from this path in the list.
    if (!readMidiMappingSet(*set, archive)) return;
    // The reader leaves the digest invalid, and equals asserts on valid ones, so it is computed
    // before the set is shared.
    set->sortAndUpdateDigest();
    set->endEdit();
    addSet(std::move(set));
}

void MidiMappingsManagerSharedData::rescanFolder() {
    ScopedLock hold(mutex_);
    watcher_.beginPass();
    watcher_.addRoot(UserFolderManager::instance().getMidiMappingsFolder(), 1, 0);
    DirectoryChange change;
    while (watcher_.next(change)) {
        // Depth 1 means directly in the folder; files in subfolders are not loaded.
        if (change.path.isFolder() || change.depth != 1) continue;
        if (!change.path.hasExtension(kMidiMappingFileExtension)) continue;
        if (change.state == DirectoryChange::kRemoved)
            removeSetsWithPath(change.path);
        else
            loadFile(change.path);
    }
}

void MidiMappingsManagerSharedData::noteSaved(const FilePath& path) {
    // Holding the global mutex throughout keeps a last release from destroying the object during
    // the load.
    ScopedLock global(globalMutex());
    if (gShared != nullptr) gShared->loadFile(path);
}

// Only raises a flag, without taking mutex_. Several changes before the next syncTo lead to one
// rebuild.
void MidiMappingsManagerSharedData::onUserFoldersChanged() { foldersChanged_.store(true, std::memory_order_release); }

void MidiMappingsManagerSharedData::rebuildFromScratch() {
    // The watcher's memory is cleared along with the list, so that files it already knew are
    // loaded again. The generation is not reset; adding the built-in sets raises it, so each
    // manager notices.
    watcher_.clear();
    sets_.clear();
    addBuiltInSets();
    scanned_ = true;
    lastScanTicks_ = clockTicks();
    rescanFolder();
}

bool MidiMappingsManagerSharedData::scanIsDue(bool forceRescan) const {
    // scanned_ is tested before the clock because lastScanTicks_ means nothing until a first scan
    // has run.
    if (forceRescan || !scanned_) return true;
    const std::uint64_t now = clockTicks();
    const auto limit = static_cast<std::uint64_t>(MidiMappingsManager::kRescanSeconds * kTicksPerSecond);
    return now - lastScanTicks_ > limit;
}

bool MidiMappingsManagerSharedData::syncTo(StoredMidiMappingSets& copy, bool forceRescan, int& seenGeneration) {
    ScopedLock hold(mutex_);
    // exchange reads and clears the flag in one step, so a folder change signalled during the
    // rebuild stays pending for the next call.
    if (foldersChanged_.exchange(false, std::memory_order_acq_rel)) rebuildFromScratch();
    if (scanIsDue(forceRescan)) {
        scanned_ = true;
        // Taken before the scan, so the interval runs from start to start. A rebuild just above
        // has set it too, and then a second scan runs only when forced.
        lastScanTicks_ = clockTicks();
        rescanFolder();
    }
    if (seenGeneration == generation_) return false;
    // Every pointer handed out by findSet or getFirstSet on this copy dies here. The new entries
    // are deep copies, which is why the instance can read them without the mutex.
    copy.clear();
    copy.reserve(sets_.size());
    for (const std::unique_ptr<StoredMidiMappingSet>& s : sets_)
        copy.push_back(std::make_unique<StoredMidiMappingSet>(*s));
    seenGeneration = generation_;
    return true;
}

// ----- the per-instance manager -----

MidiMappingsManager::MidiMappingsManager() : shared_(MidiMappingsManagerSharedData::acquire()), guard_(kGuardLive) {
    shared_->addBuiltInSetsOnce();
    if (shared_->syncTo(sets_, true, seenGeneration_)) changed.emit();
}

MidiMappingsManager::~MidiMappingsManager() {
    sets_.clear();
    // shared_ must not be used after this line, as the release may have deleted the object.
    shared_->release();
    changed.disconnectAll();
    // A value other than the live mark means that the memory was overwritten or the manager was
    // already destroyed.
    if (guard_ != kGuardLive) fatalError("corrupted %08x:%08x!!\n", kGuardLive, guard_);
    guard_ = kGuardDead;
}

bool MidiMappingsManager::refresh(bool forceRescan) {
    if (!shared_->syncTo(sets_, forceRescan, seenGeneration_)) return false;
    // Emitted after syncTo has returned and dropped the mutex, so slots do not run under the
    // store's lock.
    changed.emit();
    return true;
}

const std::string& MidiMappingsManager::getSetName(unsigned i) const {
    QNDL_SPEC_ASSERT(kAssertSource, 70, i < sets_.size());
    return sets_[i]->getName();
}

const StoredMidiMappingSet* MidiMappingsManager::findSet(const std::string& name, int* index) const {
    for (size_t i = 0; i < sets_.size(); ++i) {
        // addSet keeps names unique in the list, so the first hit is the only one.
        if (sets_[i]->getName() != name) continue;
        if (index) *index = static_cast<int>(i);
        return sets_[i].get();
    }
    if (index) *index = -1;
    return nullptr;
}

const StoredMidiMappingSet* MidiMappingsManager::getFirstSet() const {
    QNDL_SPEC_ASSERT(kAssertSource, 87, !sets_.empty());
    return sets_.front().get();
}

FilePath MidiMappingsManager::getFolderPath() {
    // Static callers may have no manager alive, so the folders are held for this call; the path is
    // returned by value and outlives the hold.
    UserFoldersHold hold;
    return UserFolderManager::instance().getMidiMappingsFolder();
}

bool MidiMappingsManager::saveSet(const std::string& name, const MidiMappingSet& set) {
    if (!isSafeSetName(name)) return false;
    const FilePath folder = getFolderPath();
    FilePath path(folder.toString(), name, true);
    // The result must lie exactly one level below the folder: with 3 folder components, the path
    // must have 4.
    if (path.isInvalid() || path.components.size() != folder.components.size() + 1) return false;
    // "Stage" and "Stage.txt" both become "Stage.snm". This comes before the built-in test, so
    // "Minimalistic.txt" is refused as well.
    if (!path.hasExtension(kMidiMappingFileExtension)) {
        path.removeExtension();
        path.addExtension(kMidiMappingFileExtension);
    }
    // The set reads back under the file's base name: a built-in name would
    // be ignored, so it is refused here rather than lost later.
    if (isBuiltInName(path.baseNameFromEnd(0))) return false;

    // The set is first written to memory, so one that cannot be serialized fails before the folder
    // or an existing file is touched.
    DynamicMemUStream bytes;
    Archive archive(bytes, false);
    writeMidiMappingSet(set, archive);
    if (archive.hasError()) return false;

    (void)folder.createFolders();
    ReplacingFileWriter writer;
    if (!writer.open(path.toString())) return false;
    if (!writer.write(bytes.bytes().data(), bytes.bytes().size())) return false;
    if (!writer.commit()) return false;
    // Must follow the commit, because the store reads the file back from disk.
    MidiMappingsManagerSharedData::noteSaved(path);
    return true;
}

}  // namespace qndl
