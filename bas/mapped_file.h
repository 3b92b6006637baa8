// SPDX-License-Identifier: GPL-3.0-or-later
// A whole file mapped read-only into memory.
#pragma once

#include <cstddef>
#include <string>

namespace qndl {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Opens the file read-only, takes its size, maps it read-only and
    // private and closes the descriptor. 0 on success; -1 with the error
    // text "could not open <path>", "could not stat <reason>" or
    // "mapping failed: <reason>" (a path holding a NUL cannot be opened). An
    // empty file maps as zero bytes.
    int open(const std::string& path);
    // Unmaps when mapped.
    void close();

    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }
    bool hasError() const { return !error_.empty(); }
    const std::string& errorText() const { return error_; }

private:
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    std::string error_;
};

}  // namespace qndl
