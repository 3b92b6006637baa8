// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/folder_resource_source.h"

#include "bas/cfile_ustream.h"

#include <sys/stat.h>

namespace qndl {

// Maps resource names to files below one folder, whose trailing slashes are cut here, though a
// lone "/" stays. Both contains() and open() go through fileFor(), which refuses a name before the
// disk is touched.
FolderResourceSource::FolderResourceSource(std::string folder) : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

bool FolderResourceSource::fileFor(const std::string& name, std::string& path) const {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        // Whole parts are compared, so "ui/../x" is refused while "a..b" passes.
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    path = folder_ + "/" + name;
    return true;
}

bool FolderResourceSource::contains(const std::string& name) const {
    std::string path;
    struct stat info {};
    // The order matters: path is filled only when fileFor() accepts the name. S_ISREG keeps
    // folders out.
    return fileFor(name, path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::unique_ptr<UStream> FolderResourceSource::open(const std::string& name) const {
    std::string path;
    if (!contains(name) || !fileFor(name, path)) return nullptr;
    auto stream = std::make_unique<CFileUStream>();
    if (!stream->open(path, "rb")) return nullptr;
    return stream;
}

}  // namespace qndl
