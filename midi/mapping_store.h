// SPDX-License-Identifier: GPL-3.0-or-later
// The mapping store: every MIDI-mapping set the user can choose, namely the
// two built-in sets and one set per ".snm" file directly in the user's
// MidiMappings folder.
//
// Two layers. `MidiMappingsManagerSharedData` is one process-wide,
// reference-counted object that owns the master list, rescans the folder
// (at most every 10 s unless asked, and from scratch after the user folders
// changed) and counts its changes with a generation number. Each plug-in
// instance owns a `MidiMappingsManager`, a private deep copy of that list
// which it renews from the shared object when the generation moved, and
// which its users read without locking.
//
// The parameter table must exist while the store builds its built-in sets.
//
// Threads: message
// The shared object is guarded by its own recursive mutex; its first
// acquire and last release run under the process-wide mutex, so they never
// interleave. A manager's copy is read without locking by its own instance.
//
// Failure: a file that cannot be opened, is no regular file, or does not
// read is skipped, and the rest of the folder loads; a file named like a
// built-in set is ignored; saving reports failures by returning false and
// never leaves a half-written file. Broken invariants (an index past the
// copy, an unbalanced release, a corrupted manager) assert with the source
// "midimappings_manager".
//
//     MidiMappingsManager mappings;               // the instance's view
//     mappings.refresh(false);                    // from the 10 ms timer
//     const StoredMidiMappingSet* s = mappings.findSet("Stage");
#pragma once

#include "bas/directory_watcher.h"
#include "bas/file_path.h"
#include "bas/mutex.h"
#include "bas/signals.h"
#include "midi/mapping_set.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qndl {

// A set of the store: the set, whether it is built in, and the file it was
// read from (empty for built-in sets).
struct StoredMidiMappingSet : public MidiMappingSet {
    bool builtIn = false;
    FilePath path;
};

using StoredMidiMappingSets = std::vector<std::unique_ptr<StoredMidiMappingSet>>;

class MidiMappingsManagerSharedData : public sigslot::HasSlots {
public:
    // The process-wide instance, created on first use; every acquire is
    // matched by one release, and the last one destroys the instance.
    static MidiMappingsManagerSharedData* acquire();
    void release();

    // Under the mutex, once per process lifetime of the object: adds the
    // built-in sets and marks the folder as never scanned.
    void addBuiltInSetsOnce();
    // Renews the caller's copy when the generation moved (true); rescans
    // the folder first when it was never scanned, when more than 10 s
    // passed since the last scan, or when forced.
    bool syncTo(StoredMidiMappingSets& copy, bool forceRescan, int& seenGeneration);

    // A set file was just written: the store, when one exists, reads it at
    // once (the folder scan sees file times only to the second, so a file
    // saved twice within a second could otherwise look unchanged).
    static void noteSaved(const FilePath& path);

    // The slot of the user folders' signal: the list is rebuilt from the
    // new folder at the next synchronisation (the signal is emitted under
    // the user folders' lock, which ranks after this store's mutex).
    void onUserFoldersChanged();

    int generation() const;
    int referenceCount() const;

    // Used by the above, under the mutex; public for tests of the list rules.
    void addSet(std::unique_ptr<StoredMidiMappingSet> set);
    void removeSetsWithPath(const FilePath& path);
    void addBuiltInSets();
    void loadFile(const FilePath& path);
    void rescanFolder();

private:
    MidiMappingsManagerSharedData();
    ~MidiMappingsManagerSharedData() override;

    void rebuildFromScratch();
    bool scanIsDue(bool forceRescan) const;

    StoredMidiMappingSets sets_;
    mutable Mutex mutex_{true, LockRank::kMappingStore};
    int refCount_ = 0;
    bool builtInsAdded_ = false;
    int generation_ = 0;
    DirectoryWatcher watcher_;
    bool scanned_ = false;
    std::uint64_t lastScanTicks_ = 0;
    std::atomic<bool> foldersChanged_{false};
};

class MidiMappingsManager {
public:
    // Longest set name saveSet takes, in bytes.
    static constexpr size_t kMaxSetNameBytes = 200;
    // Seconds between two scans of the folder by the periodic refresh.
    static constexpr double kRescanSeconds = 10.0;

    // Acquires the shared store and fills the copy (a forced rescan).
    MidiMappingsManager();
    ~MidiMappingsManager();
    MidiMappingsManager(const MidiMappingsManager&) = delete;
    MidiMappingsManager& operator=(const MidiMappingsManager&) = delete;

    // Brings the copy up to date; emits `changed` and returns true when it
    // was renewed.
    bool refresh(bool forceRescan);

    unsigned size() const { return static_cast<unsigned>(sets_.size()); }
    // The name of copy entry i; i past the end is a broken invariant.
    const std::string& getSetName(unsigned i) const;
    // The entry whose name equals the given one byte for byte (case
    // matters), or null; index receives its position or -1.
    const StoredMidiMappingSet* findSet(const std::string& name, int* index = nullptr) const;
    // Entry 0, always the built-in "Minimalistic".
    const StoredMidiMappingSet* getFirstSet() const;

    // The user's MidiMappings folder.
    static FilePath getFolderPath();
    // Writes the set as "<name>.snm" in the folder (a last extension other
    // than ".snm" is replaced), creating the folder when needed, through a
    // temporary file renamed over the old one. False, touching nothing,
    // for an empty name, one above kMaxSetNameBytes, one holding "/", "\",
    // ".." or a NUL, the name of a built-in set, or a failed write. The
    // shared store, when one exists, reads the saved file at once.
    [[nodiscard]] static bool saveSet(const std::string& name, const MidiMappingSet& set);

    // Emitted after the copy was renewed.
    sigslot::Signal0 changed;

private:
    MidiMappingsManagerSharedData* shared_;
    int seenGeneration_ = 0;
    StoredMidiMappingSets sets_;
    std::uint32_t guard_;
};

}  // namespace qndl
