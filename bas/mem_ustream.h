// SPDX-License-Identifier: GPL-3.0-or-later
// Streams over bytes in memory.
#pragma once

#include "bas/ustream.h"

#include <vector>

namespace qndl {

// Read-only stream over bytes the caller owns and keeps alive. Seeking is
// not bounded; a read outside the bytes reads nothing and sets the end
// flag. Writing is a broken invariant.
class MemUStream : public UStream {
public:
    MemUStream(const void* data, size_t size, const std::string& name = std::string());

    size_t read(void* buffer, size_t length) override;
    size_t write(const void* buffer, size_t length) override;
    [[nodiscard]] bool seek(int64_t offset, int whence) override;
    int64_t tell() override { return position_; }

    size_t size() const { return size_; }

private:
    const unsigned char* data_;
    size_t size_;
    int64_t position_ = 0;
};

// Growable stream: a write at the position enlarges the byte vector as
// needed (a gap after a seek beyond the end is zero-filled). Reads and
// seeks work on what was written.
class DynamicMemUStream : public UStream {
public:
    explicit DynamicMemUStream(const std::string& name = std::string());

    size_t read(void* buffer, size_t length) override;
    size_t write(const void* buffer, size_t length) override;
    [[nodiscard]] bool seek(int64_t offset, int whence) override;
    int64_t tell() override { return position_; }

    std::vector<unsigned char>& bytes() { return bytes_; }
    const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
    int64_t position_ = 0;
};

// Resolves a seek request against the current position and the size;
// false when the result would be negative.
[[nodiscard]] bool resolveSeek(int64_t offset, int whence, int64_t current, int64_t size, int64_t& result);

}  // namespace qndl
