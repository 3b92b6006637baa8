// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/mapped_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qndl {

namespace {
// Gives data() an address that is not null after an empty file is opened. mapped_ stays false in
// that case, so close() does not pass this array to munmap.
const unsigned char kNoBytes[1] = {0};
}

MappedFile::~MappedFile() { close(); }

int MappedFile::open(const std::string& path) {
    // Drops an earlier mapping first, so one object can open several files in turn and a failed
    // open leaves data() null and size() 0.
    close();
    error_.clear();
    // A NUL inside the text would open the shorter path before it.
    int fd = path.find('\0') == std::string::npos ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        error_ = "could not open " + path;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error_ = std::string("could not stat ") + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // mmap refuses a length of 0, so an empty file is answered before it.
    if (st.st_size == 0) {
        ::close(fd);
        data_ = kNoBytes;
        return 0;
    }
    void* address = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // Kept at once, because closing the descriptor may change errno. The mapping itself does not
    // need the descriptor any more.
    int mapError = errno;
    ::close(fd);
    if (address == MAP_FAILED) {
        error_ = std::string("mapping failed: ") + std::strerror(mapError);
        return -1;
    }
    data_ = static_cast<const unsigned char*>(address);
    size_ = static_cast<size_t>(st.st_size);
    mapped_ = true;
    return 0;
}

void MappedFile::close() {
    if (mapped_) ::munmap(const_cast<unsigned char*>(data_), size_);
    mapped_ = false;
    data_ = nullptr;
    size_ = 0;
}

}  // namespace qndl
