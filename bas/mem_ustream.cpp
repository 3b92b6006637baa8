// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/mem_ustream.h"

#include "bas/notices.h"

#include <cstring>

namespace qndl {

// The result is written only on success. The streams rely on this, as they pass their position
// both as the current value and as the result, and a refused seek must leave it alone.
bool resolveSeek(int64_t offset, int whence, int64_t current, int64_t size, int64_t& result) {
    int64_t base;
    switch (whence) {
        case 0: base = 0; break;
        case 1: base = current; break;
        case 2: base = size; break;
        default: return false;
    }
    // The upper limit is tested by subtracting from INT64_MAX, because base + offset could itself
    // overflow. A result beyond size is accepted.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset)) return false;
    result = base + offset;
    return true;
}

namespace {

// Copies what lies between position and size; sets the end flag through
// the caller when nothing could be copied.
size_t copyOut(const unsigned char* data, size_t size, int64_t& position, void* buffer, size_t length) {
    // The sign is tested before the cast, which would turn a negative position into a huge one.
    // With 10 bytes, position 8 and length 5, the code below copies 2 bytes and leaves the
    // position at 10.
    if (position < 0 || static_cast<uint64_t>(position) >= size || length == 0) return 0;
    size_t n = size - static_cast<size_t>(position);
    if (n > length) n = length;
    std::memcpy(buffer, data + position, n);
    position += static_cast<int64_t>(n);
    return n;
}

}  // namespace

MemUStream::MemUStream(const void* data, size_t size, const std::string& name)
    : UStream(name), data_(static_cast<const unsigned char*>(data)), size_(size) {}

size_t MemUStream::read(void* buffer, size_t length) {
    size_t n = copyOut(data_, size_, position_, buffer, length);
    setLastReadCount(n);
    // A short read does not set the flag; the next one, which finds nothing, does. Asking for 0
    // bytes never sets it.
    if (n == 0 && length > 0) setEndReached(true);
    return n;
}

size_t MemUStream::write(const void*, size_t) {
    QNDL_ASSERT(false);
    return 0;
}

bool MemUStream::seek(int64_t offset, int whence) {
    if (!resolveSeek(offset, whence, position_, static_cast<int64_t>(size_), position_)) return false;
    setEndReached(false);
    return true;
}

DynamicMemUStream::DynamicMemUStream(const std::string& name) : UStream(name) {}

size_t DynamicMemUStream::read(void* buffer, size_t length) {
    size_t n = copyOut(bytes_.data(), bytes_.size(), position_, buffer, length);
    setLastReadCount(n);
    if (n == 0 && length > 0) setEndReached(true);
    return n;
}

size_t DynamicMemUStream::write(const void* buffer, size_t length) {
    // Leaves before the resize, so an empty write after a seek beyond the end adds no gap.
    if (length == 0) return 0;
    size_t end = static_cast<size_t>(position_) + length;
    // The vector only grows, so overwriting in the middle keeps the tail. With 4 bytes stored, 2
    // bytes written at position 6 make the size 8 and leave bytes 4 and 5 zero. Growing may move
    // the storage, so pointers taken from bytes() earlier may no longer hold.
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, buffer, length);
    position_ = static_cast<int64_t>(end);
    return length;
}

bool DynamicMemUStream::seek(int64_t offset, int whence) {
    if (!resolveSeek(offset, whence, position_, static_cast<int64_t>(bytes_.size()), position_)) return false;
    setEndReached(false);
    return true;
}

}  // namespace qndl
