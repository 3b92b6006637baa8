// SPDX-License-Identifier: GPL-3.0-or-later
// Watches folder trees pass by pass and reports what changed since the
// previous pass: new entries, files whose modification time or size
// changed, and removed entries.
//
//     watcher.beginPass();
//     watcher.addRoot(presetsFolder, 2, 0);
//     DirectoryChange change;
//     while (watcher.next(change)) ...
//
// A root is depth 0, its direct children depth 1. Folders above a root's
// maximum depth are read during the pass and their children join the
// watched entries. Entries stand in FilePath order (fewer components
// first). Folders are never reported as modified; a removed entry is
// forgotten once reported.
#pragma once

#include "bas/file_path.h"

#include <map>

namespace qndl {

struct DirectoryChange {
    enum State { kNew = 1, kModified = 2, kRemoved = 3 };
    FilePath path;  // folder flag set for folders
    int depth = 0;
    int64_t modificationTime = 0;
    int64_t size = 0;
    int tag = 0;
    int state = 0;
};

class DirectoryWatcher {
public:
    DirectoryWatcher();
    ~DirectoryWatcher();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    // Forgets every entry: the next pass reports everything as new.
    void clear();
    // Watches a path as a root down to maxDepth. A new root starts as new;
    // a known one keeps its state and takes the new depth limit and tag.
    void addRoot(const FilePath& path, int maxDepth, int tag);
    // Starts a pass: every entry is looked at again.
    void beginPass();
    // The next entry of the pass with something to report; false at the
    // end of the pass.
    bool next(DirectoryChange& change);

private:
    struct Entry {
        int depth = 0;
        int maxDepth = 0;
        int tag = 0;
        bool known = false;    // reported as present at least once
        bool scanned = false;  // looked at in this pass
        int64_t modificationTime = 0;
        int64_t size = 0;
    };
    using Entries = std::map<FilePath, Entry>;

    void readFolder(const FilePath& folder, const Entry& entry);
    void fill(DirectoryChange& change, const FilePath& path, const Entry& entry, int state) const;

    Entries entries_;
    Entries::iterator cursor_;
};

}  // namespace qndl
