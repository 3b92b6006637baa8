// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/replacing_file_writer.h"

#include "bas/file_path.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qndl {

namespace {

// Builds the new content under a temporary name and swaps it in with a rename. The order is
// open(), any number of write() calls, then commit(); fd_ and tempPath_ record what still has to
// be cleaned up, and abandon() clears both, so it can run at any point and again from the
// destructor.
constexpr int kNameAttempts = 100;

// The process id separates running processes and this counter separates writers within one, so
// simultaneous saves get different names.
std::atomic<unsigned> temporaryCounter{0};

// A hidden name in the target's folder, whatever the length of the
// target's own name; it never carries the target's extension, so folder
// scans do not take it for a finished file.
std::string temporaryName(const FilePath& target) {
    const std::string folder = target.parent().toString(true);
    return (folder.empty() ? std::string() : folder + "/") + ".lumo-save-" +
           std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(temporaryCounter.fetch_add(1)) +
           ".tmp";
}

}  // namespace

ReplacingFileWriter::~ReplacingFileWriter() { abandon(); }

bool ReplacingFileWriter::fail(int errorNumber) {
    reason_ = std::strerror(errorNumber != 0 ? errorNumber : EIO);
    return false;
}

bool ReplacingFileWriter::open(const std::string& targetPath) {
    abandon();
    reason_.clear();
    FilePath resolved(targetPath, true);
    // Links are resolved before the folder is chosen, because rename() would replace a link itself
    // and cannot cross file systems.
    resolved.resolveLinks();
    if (resolved.isInvalid()) {
        return fail(EINVAL);
    }
    target_ = resolved.toString(true);
    if (target_.empty()) {
        return fail(ENOENT);
    }
    struct stat existing;
    const bool targetExists = ::stat(target_.c_str(), &existing) == 0;
    if (targetExists && S_ISDIR(existing.st_mode)) {
        return fail(EISDIR);
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = temporaryName(resolved);
        // O_EXCL refuses a name that already exists, a link included; the loop then tries the next
        // counter value.
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            tempPath_ = candidate;
            break;
        }
        if (errno != EEXIST) {
            return fail(errno);
        }
    }
    if (fd_ < 0) {
        return fail(EEXIST);
    }
    // The mode given to open() is reduced by the umask, so the old permissions need an explicit
    // call. The mask leaves out set-id and sticky bits.
    if (targetExists && ::fchmod(fd_, existing.st_mode & 0777) != 0) {
        // Saved first, since close() and unlink() in abandon() may change errno.
        const int error = errno;
        abandon();
        return fail(error);
    }
    return true;
}

bool ReplacingFileWriter::write(const void* data, size_t size) {
    if (fd_ < 0) {
        return fail(EBADF);
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return fail(n < 0 ? errno : ENOSPC);
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReplacingFileWriter::commit() {
    if (fd_ < 0) {
        return fail(EBADF);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(fd_) != 0) {
        const int error = errno;
        abandon();
        return fail(error);
    }
    const int fd = fd_;
    // Cleared before close() so that abandon() cannot close the same number twice, even when
    // close() fails.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        abandon();
        return fail(error);
    }
    if (std::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        abandon();
        return fail(error);
    }
    // The temporary name is gone now; forgetting it keeps the destructor from trying to unlink it.
    tempPath_.clear();
    return true;
}

void ReplacingFileWriter::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

}  // namespace qndl
