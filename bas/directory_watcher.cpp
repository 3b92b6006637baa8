// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/directory_watcher.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace qndl {

// Compares a sorted map of known paths with the disk, one entry per step. A pass clears the
// scanned marks and puts the cursor at the front; next() then moves it on, checks each unscanned
// entry, reads folders above the depth limit into the same map and returns at the first change.
// Because parents sort before their children, entries found while reading a folder are still
// visited in the same pass.
DirectoryWatcher::DirectoryWatcher() : cursor_(entries_.end()) {}

DirectoryWatcher::~DirectoryWatcher() = default;

void DirectoryWatcher::clear() {
    entries_.clear();
    cursor_ = entries_.end();
}

void DirectoryWatcher::addRoot(const FilePath& path, int maxDepth, int tag) {
    Entry& entry = entries_[path];
    entry.depth = 0;
    entry.maxDepth = maxDepth;
    entry.tag = tag;
    // The new root may sort before the cursor, so the walk restarts; entries already scanned in
    // this pass are skipped.
    cursor_ = entries_.begin();
}

void DirectoryWatcher::beginPass() {
    for (auto& item : entries_) item.second.scanned = false;
    cursor_ = entries_.begin();
}

void DirectoryWatcher::fill(DirectoryChange& change, const FilePath& path, const Entry& entry, int state) const {
    change.path = path;
    change.depth = entry.depth;
    change.modificationTime = entry.modificationTime;
    change.size = entry.size;
    change.tag = entry.tag;
    change.state = state;
}

void DirectoryWatcher::readFolder(const FilePath& folder, const Entry& entry) {
    std::string text = folder.toString(false);
    DIR* dir = ::opendir(text.c_str());
    if (dir == nullptr) return;
    while (const dirent* item = ::readdir(dir)) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
        struct stat st;
        std::string childText = text + item->d_name;
        // stat follows links, so a link to a folder is entered like a folder and only the depth
        // limit ends a cycle of links. An entry that vanished since readdir is skipped.
        if (::stat(childText.c_str(), &st) != 0) continue;
        FilePath child = S_ISDIR(st.st_mode) ? folder.childFolder(item->d_name) : folder.childFile(item->d_name);
        // A known child keeps its stored time, size and flags; only a missing one is created.
        auto [it, inserted] = entries_.try_emplace(child);
        // Children follow their root's latest depth limit and tag.
        it->second.depth = entry.depth + 1;
        it->second.maxDepth = entry.maxDepth;
        it->second.tag = entry.tag;
        // A new child that sorts before the cursor must still be seen in
        // this pass.
        if (inserted && (cursor_ == entries_.end() || it->first < cursor_->first)) cursor_ = it;
    }
    ::closedir(dir);
}

bool DirectoryWatcher::next(DirectoryChange& change) {
    while (cursor_ != entries_.end()) {
        auto it = cursor_;
        // The cursor moves on before the entry is handled, because erasing the entry would
        // invalidate an iterator still pointing to it.
        ++cursor_;
        Entry& entry = it->second;
        if (entry.scanned) continue;
        entry.scanned = true;
        const FilePath& path = it->first;

        FileStatus st = path.status();
        // An entry also counts as gone when a file has become a folder or the reverse, or when its
        // root's depth limit was lowered below it.
        bool present = st.exists && st.isFolder == path.isFolder() && entry.depth <= entry.maxDepth;
        if (!present) {
            bool report = entry.known;
            // The report carries the last stored time and size and must be filled before the
            // erase, which destroys both path and entry. An entry never reported as present
            // disappears silently.
            if (report) fill(change, path, entry, DirectoryChange::kRemoved);
            entries_.erase(it);
            if (report) return true;
            continue;
        }
        // With maxDepth 2, folders at depths 0 and 1 are read; those at depth 2 are reported but
        // not opened.
        if (path.isFolder() && entry.depth < entry.maxDepth) readFolder(path, entry);

        bool changed = st.modificationTime != entry.modificationTime || st.size != entry.size;
        entry.modificationTime = st.modificationTime;
        entry.size = st.size;
        if (!entry.known) {
            entry.known = true;
            fill(change, path, entry, DirectoryChange::kNew);
            return true;
        }
        if (!path.isFolder() && changed) {
            fill(change, path, entry, DirectoryChange::kModified);
            return true;
        }
    }
    return false;
}

}  // namespace qndl
