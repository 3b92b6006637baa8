// SPDX-License-Identifier: GPL-3.0-or-later
// The user folders (`UserFolderManager`): the process-wide, reference-counted
// owner of the two root folders under which user presets ("Presets"),
// add-on instruments ("Addons") and MIDI-mapping files ("MidiMappings") live,
// with a signal that tells its listeners when a root changes.
//
// Root 0 is the user's own root, by default the application-data folder
// ($XDG_DATA_HOME or ~/.local/share) followed by "Quendal/Sonavire"; root 1
// is the all-users root, /usr/local/share followed by the same. Tests move
// both through LUMO_USER_DATA_DIR and LUMO_SYSTEM_DATA_DIR
// (bas/known_folders.h). The getters answer paths and touch no disk: a
// folder is created by whoever first writes into it.
//
// Threads: message
// The getters take the manager's recursive lock, so any thread may ask for
// a folder; the signal is connected and emitted on the message thread.
// Acquire and release both run under the process-wide mutex, so a first
// acquire never meets a last release half-way.
//
// Failure: an index other than 0 or 1, or a missing or unbalanced manager,
// is a broken invariant (assertion "user_folder_manager").
//
//     UserFolderManager::acquire();
//     FilePath folder = UserFolderManager::instance().getMidiMappingsFolder();
//     UserFolderManager::release();
#pragma once

#include "bas/file_path.h"
#include "bas/mutex.h"
#include "bas/signals.h"

namespace qndl {

class UserFolderManager {
public:
    static constexpr int kUserRoot = 0;
    static constexpr int kAllUsersRoot = 1;

    // Creates the manager on first use (both roots at their defaults) and
    // counts one more holder.
    static void acquire();
    // Counts one holder less; the last release destroys the manager.
    static void release();
    // The existing manager.
    static UserFolderManager& instance();
    // Whether a manager exists (for tests and diagnostics).
    static bool exists();

    // The default root of index 0 or 1; independent of any manager.
    static FilePath getDefaultRootFolder(int i);

    FilePath getRootFolder(int i) const;
    // Sets root i to the path, or to its default when the path is empty or
    // invalid; emits foldersChanged (under the lock, so slots may call the
    // getters) only when the root actually changed.
    void setRootFolder(const FilePath& path, int i);

    FilePath getPresetsFolder(int i) const;
    FilePath getAddonsFolder(int i) const;
    // Always under the user root.
    FilePath getMidiMappingsFolder() const;

    int referenceCount() const;

    // Emitted after a root folder changed.
    sigslot::Signal0 foldersChanged;

private:
    UserFolderManager();
    ~UserFolderManager() = default;
    UserFolderManager(const UserFolderManager&) = delete;
    UserFolderManager& operator=(const UserFolderManager&) = delete;

    FilePath childOf(int i, const char* name) const;

    mutable Mutex lock_{true, LockRank::kUserFolder};
    int referenceCount_ = 0;
    FilePath roots_[2];
};

}  // namespace qndl
