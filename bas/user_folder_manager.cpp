// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/user_folder_manager.h"

#include "bas/known_folders.h"
#include "bas/notices.h"

#include <atomic>

namespace qndl {

namespace {

// Keeps one process-wide manager while its holder count is above zero and answers paths below its
// two roots. acquire() and release() take the global mutex first and the manager's own lock
// second, an order new code has to keep. instance() takes neither, so its caller must hold a
// reference for as long as it uses the result.
constexpr const char* kAssertSource = "user_folder_manager";
constexpr const char* kRootRelative = "Quendal/Sonavire";

// Written under the global mutex; read by holders without it.
std::atomic<UserFolderManager*> gManager{nullptr};

}  // namespace

UserFolderManager::UserFolderManager() {
    roots_[0] = getDefaultRootFolder(kUserRoot);
    roots_[1] = getDefaultRootFolder(kAllUsersRoot);
}

void UserFolderManager::acquire() {
    ScopedLock global(globalMutex());
    // A new manager starts with a count of 0; the increment below makes the first holder 1.
    if (gManager.load() == nullptr) gManager.store(new UserFolderManager());
    UserFolderManager* manager = gManager.load();
    QNDL_SPEC_ASSERT(kAssertSource, 82, manager != nullptr);
    ScopedLock hold(manager->lock_);
    ++manager->referenceCount_;
}

void UserFolderManager::release() {
    ScopedLock global(globalMutex());
    UserFolderManager* manager = gManager.load();
    QNDL_SPEC_ASSERT(kAssertSource, 90, manager != nullptr);
    QNDL_SPEC_ASSERT(kAssertSource, 91, manager->referenceCount() != 0);
    bool last = false;
    {
        // This scope ends before the delete below, because the lock is a member of the manager and
        // must not be held when it is destroyed.
        ScopedLock hold(manager->lock_);
        last = --manager->referenceCount_ == 0;
    }
    if (last) {
        // Cleared before the delete, so instance() fails its assertion instead of handing out a
        // manager that is being destroyed.
        gManager.store(nullptr);
        delete manager;
    }
}

UserFolderManager& UserFolderManager::instance() {
    UserFolderManager* manager = gManager.load();
    QNDL_SPEC_ASSERT(kAssertSource, 71, manager != nullptr);
    return *manager;
}

bool UserFolderManager::exists() {
    ScopedLock global(globalMutex());
    return gManager.load() != nullptr;
}

FilePath UserFolderManager::getDefaultRootFolder(int i) {
    QNDL_SPEC_ASSERT(kAssertSource, 49, i == kUserRoot || i == kAllUsersRoot);
    return FilePath(i == kUserRoot ? kUserDataFolder : kLocalDataFolder, kRootRelative, false);
}

FilePath UserFolderManager::getRootFolder(int i) const {
    QNDL_SPEC_ASSERT(kAssertSource, 56, i == kUserRoot || i == kAllUsersRoot);
    ScopedLock hold(lock_);
    return roots_[i];
}

void UserFolderManager::setRootFolder(const FilePath& path, int i) {
    QNDL_SPEC_ASSERT(kAssertSource, 56, i == kUserRoot || i == kAllUsersRoot);
    ScopedLock hold(lock_);
    FilePath chosen = path.isEmpty() || path.isInvalid() ? getDefaultRootFolder(i) : path;
    // Roots are folders whatever the text they came from looked like.
    chosen.folder = true;
    // Compared after the default has been filled in, so an empty path given while the root is
    // already at its default emits nothing.
    if (chosen == roots_[i]) return;
    roots_[i] = chosen;
    // Other threads that ask for a folder wait while the slots run, so a slot must not wait for
    // such a thread.
    foldersChanged.emit();
}

FilePath UserFolderManager::childOf(int i, const char* name) const {
    QNDL_SPEC_ASSERT(kAssertSource, 56, i == kUserRoot || i == kAllUsersRoot);
    ScopedLock hold(lock_);
    return roots_[i].childFolder(name);
}

FilePath UserFolderManager::getPresetsFolder(int i) const { return childOf(i, "Presets"); }
FilePath UserFolderManager::getAddonsFolder(int i) const { return childOf(i, "Addons"); }
FilePath UserFolderManager::getMidiMappingsFolder() const { return childOf(kUserRoot, "MidiMappings"); }

int UserFolderManager::referenceCount() const {
    ScopedLock hold(lock_);
    return referenceCount_;
}

}  // namespace qndl
