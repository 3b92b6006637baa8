// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qndl {

namespace {

// Loads a file in one go after checking the opened descriptor itself, so that the type and size
// tested belong to the very file that is read. Failures from the first check to the last read
// leave through one helper, which empties the output and fills in the reason if the caller wants
// one; a small owner closes the descriptor on every return. A separate query answers the type
// question from the path alone.
bool fail(std::string* reason, const std::string& text, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (reason) *reason = text;
    return false;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool readRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes, std::string* reason) {
    // c_str() ends at the first zero byte, so such a path would open a different, shorter name.
    if (path.find('\0') != std::string::npos) return fail(reason, "could not open " + path, bytes);
    // Non-blocking, so that opening a FIFO returns at once.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return fail(reason, "could not open " + path + ": " + std::strerror(errno), bytes);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return fail(reason, "could not stat " + path, bytes);
    if (!S_ISREG(st.st_mode)) return fail(reason, path + " is not a regular file", bytes);
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
        return fail(reason, path + " is too large", bytes);
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 means the file shrank after fstat(), and counts as a failure. Bytes appended
        // after fstat() are not read.
        if (n <= 0) return fail(reason, "could not read " + path, bytes);
        done += static_cast<size_t>(n);
    }
    return true;
}

bool isRegularFile(const std::string& path) {
    if (path.find('\0') != std::string::npos) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace qndl
