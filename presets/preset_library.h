// SPDX-License-Identifier: GPL-3.0-or-later
// The shared preset library (qndl::PresetsManagerSharedData): the one
// library of the process, which every plug-in instance sees through its own
// PresetsManager (presets/presets_manager.h). It holds the built-in presets
// of the seven data files of the resource store, the presets of add-on
// instrument files ("*.snv" in both Addons folders, kind 1), the user
// presets (FXP files in the bank folders of both Presets folders, kind 2),
// their instrument data in an InstrumentDataStore, and the derived lists:
// available instruments, banks and data files. A revision counter moves
// with every change; views copy everything when it moved.
//
// The Presets and Addons folders are looked at again when a view forces it,
// or when more than 3 seconds (wall clock, bas/clock_source.h) have passed
// since the last look. Only files that are new or whose time or size
// changed are read, and only regular files. A change of the user's root
// folder drops the user presets and moves the revision at once; the folders
// are read again at the next synchronisation.
//
// Threads: message
// Creation, counting and destruction run under the process-wide mutex;
// every list is guarded by the library's recursive mutex, taken after the
// process-wide one and before the instrument-data store's (docs/locks.md).
// The folders-changed slot only marks the folders stale: it is called under
// the user-folder manager's lock, which comes after the library's.
//
// Failures: a built-in data file that does not load, or no presets after
// one, ends the process (fatalError: the program is incomplete). An add-on
// file that does not load is reported once by its status text (a warning)
// and tried again when its time or size changes; an FXP file that does not
// read is skipped without a message.
//
//     PresetsManagerSharedData* library = PresetsManagerSharedData::acquire();
//     library->initialize();
//     library->syncTo(presets, banks, instruments, resourceNames, dataFiles, false, seenRevision);
//     library->release();
#pragma once

#include "bas/directory_watcher.h"
#include "bas/mutex.h"
#include "bas/signals.h"
#include "formats/store/instrument_data_store.h"
#include "presets/preset_order.h"
#include "presets/user_presets.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace qndl {

// One data file the library loaded (or tried to).
struct DataFileEntry {
    bool builtIn = false;
    FilePath path;  // "//prsrc/<entry>" parsed as a file path for a built-in file
    DataFileTexts texts{std::string(), std::string(), kDefaultDataFileRank};
    int32_t loading = 1;  // 1 while being read; 0 once the read succeeded
    // Why the last read failed (DataFileStatus: 1 open failed, 2 not a
    // data file, 3 corrupt, 4 version); 0 when none failed.
    int32_t loadError = 0;
};

// The built-in data files, by resource-store entry name, in load order; the
// first holds the starting preset of every new instance.
extern const std::vector<std::string> kBuiltInPresetFiles;

// What a library is made from. The program uses the defaults; tests name
// their own files and keys.
struct PresetLibrarySetup {
    std::vector<std::string> builtInFiles = kBuiltInPresetFiles;
    std::vector<DataFileKey> keys;  // empty: the keys built into the program
};

class PresetsManagerSharedData : public sigslot::HasSlots {
public:
    // Creates the library on first use and counts one more holder.
    static PresetsManagerSharedData* acquire();
    // Counts one holder less; the last release deletes the library.
    void release();
    // The setup of libraries created from now on.
    static void setSetup(const PresetLibrarySetup& setup);
    // The setup a library created now would use.
    static PresetLibrarySetup setupOfNextLibrary();
    static bool exists();
    // Number of built-in data files read by this process so far.
    static int builtInFileReads();

    // First call only: the built-in files, the add-ons, the instrument list
    // and the two preset roots.
    void initialize();

    // Rescans when due (or forced); when seenRevision differs from the
    // library's, replaces the view's lists with copies, sets seenRevision
    // and returns true. Presets of the view's old list are deleted.
    bool syncTo(LibraryPresets& presets, PresetBanks& banks, std::vector<InstrumentEntry>& instruments,
                std::vector<std::string>& resourceNames, std::vector<DataFileEntry>& dataFiles, bool force,
                int32_t& seenRevision);

    // The instrument data of an identity (null when none) and, appended to
    // the list, its sample references: per-note samples, then the three
    // fixed ones; false at the first missing one (those found stay).
    bool getInstrumentData(const InstrumentId& id, const StoredInstrumentData*& data,
                           std::vector<SampleReference>& references);
    const StoredInstrumentData* findInstrumentData(const InstrumentId& id);
    // A copy of the named blob, or an empty vector.
    void getEmbeddedResource(const std::string& name, std::vector<char>& bytes);

    // A user preset file was just written (or removed): the library, when
    // one exists, reads it again at its next scan whatever its time and
    // size (the folder scan sees file times only to the second, so a file
    // saved twice within a second with one size could otherwise look
    // unchanged).
    static void noteSaved(const FilePath& path);

    // Slot of the user-folder manager's folders-changed signal.
    void onUserFoldersChanged();

    int32_t revision() const;
    int32_t referenceCount() const;

private:
    explicit PresetsManagerSharedData(const PresetLibrarySetup& setup);
    ~PresetsManagerSharedData() override;

    void loadBuiltInFile(const std::string& entryName);
    DataFileEntry& findOrAddDataFile(const FilePath& path, bool builtIn);

    void rescanIfDue(bool force);
    void restartUserFolders();
    void rebuildDerivedLists();
    void rebuildInstrumentList();
    void updatePresetIdentities();
    void applyPendingDefaults();

    // Add-on instrument files (user_presets.cpp).
    void scanAddons();
    void loadAddon(const FilePath& file);
    // User preset folders (user_presets.cpp).
    void scanUserPresets();
    void loadUserPreset(const FilePath& file);
    void addOrReplacePreset(std::unique_ptr<Preset> preset);
    void removePresetsAtPath(const FilePath& file);
    void rereadSavedFiles();

    InstrumentDataStore store_;
    LibraryPresets presets_;
    std::vector<InstrumentEntry> instruments_;
    std::vector<DataFileEntry> dataFiles_;
    PresetBanks banks_;
    mutable Mutex mutex_{true, LockRank::kPresetLibrary};
    int32_t refCount_ = 0;
    bool initialized_ = false;
    int32_t revision_ = 0;
    DirectoryWatcher presetWatcher_;
    DirectoryWatcher addonWatcher_;
    std::time_t lastScanTime_ = 0;
    std::atomic<bool> foldersStale_{false};
    std::vector<std::string> builtInFiles_;
    std::vector<FilePath> savedFiles_;
};

}  // namespace qndl
