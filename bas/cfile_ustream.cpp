// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/cfile_ustream.h"

#include <cerrno>
#include <cstring>

namespace qndl {

// Puts a C stdio file behind the UStream interface. A stream starts closed; open() attaches a
// file, and close() or the destructor lets it go. Failed opens, transfers and seeks become the
// stream's error text, taken from errno, while the end of the file is a separate flag.
CFileUStream::CFileUStream(bool errorsFatal) : UStream(std::string(), errorsFatal) {}

CFileUStream::~CFileUStream() { close(); }

void CFileUStream::recordSystemError(int errorNumber) {
    // errno is cleared before most calls, so 0 here means the failing call gave no reason.
    setError(errorNumber != 0 ? std::strerror(errorNumber) : "i/o error");
}

bool CFileUStream::open(const std::string& path, const char* mode) {
    close();
    setName(path);
    resetState();
    // A NUL inside the text would open the shorter path before it.
    if (path.find('\0') != std::string::npos) {
        recordSystemError(EINVAL);
        return false;
    }
    errno = 0;
    file_ = std::fopen(path.c_str(), mode);
    if (file_ == nullptr) {
        recordSystemError(errno);
        return false;
    }
    return true;
}

void CFileUStream::close() {
    if (file_ == nullptr) return;
    int saved = errno;
    // Buffered bytes are written here: a failure now is a failed write.
    if (std::fclose(file_) != 0) recordSystemError(errno);
    // fclose() ends the FILE even when it fails, so the pointer must not be used again.
    file_ = nullptr;
    errno = saved;
}

size_t CFileUStream::read(void* buffer, size_t length) {
    if (file_ == nullptr || length == 0) {
        setLastReadCount(0);
        return 0;
    }
    errno = 0;
    size_t n = std::fread(buffer, 1, length, file_);
    setLastReadCount(n);
    // A partial read at the end sets no flag: with 10 bytes left, a read of 16 returns 10, and
    // only the next one returns 0 and sets it.
    if (n < length) {
        if (std::ferror(file_))
            recordSystemError(errno);
        else if (n == 0 && std::feof(file_))
            setEndReached(true);
    }
    return n;
}

size_t CFileUStream::write(const void* buffer, size_t length) {
    if (file_ == nullptr || length == 0) return 0;
    errno = 0;
    size_t n = std::fwrite(buffer, 1, length, file_);
    if (n < length) recordSystemError(errno);
    return n;
}

bool CFileUStream::seek(int64_t offset, int whence) {
    if (file_ == nullptr) return false;
    static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (whence < 0 || whence > 2) return false;
    errno = 0;
    if (fseeko(file_, static_cast<off_t>(offset), kWhence[whence]) != 0) {
        recordSystemError(errno);
        return false;
    }
    setEndReached(false);
    return true;
}

int64_t CFileUStream::tell() {
    if (file_ == nullptr) return -1;
    // ftello() also returns -1 on failure.
    return static_cast<int64_t>(ftello(file_));
}

}  // namespace qndl
