// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/ustream.h"

#include "bas/byte_order.h"
#include "bas/notices.h"

#include <cstring>

namespace qndl {

// Holds the state that derived streams share and builds whole-value and whole-stream reads on
// their virtual read(). Errors and the end of the stream are recorded as state, which readAll()
// tests before each chunk.
UStream::UStream(const std::string& name, bool errorsFatal) : name_(name) {
    if (errorsFatal) flags_ |= kErrorsFatal;
    if (!isLittleEndian()) flags_ |= kSwapBytes;
}

UStream::~UStream() = default;

void UStream::setError(const std::string& text) {
    if (text.empty() || !error_.empty()) return;
    error_ = text;
    if (errorsFatal()) fatalError("%s: %s", name_.c_str(), error_.c_str());
}

void UStream::failUnexpectedEnd() { setError("unexpected end of stream"); }

void UStream::resetState() {
    // The fatal and swap flags stay as the constructor set them.
    error_.clear();
    setEndReached(false);
    lastRead_ = 0;
}

void UStream::setEndReached(bool reached) {
    if (reached)
        flags_ |= kEndReached;
    else
        flags_ &= static_cast<uint8_t>(~kEndReached);
}

uint32_t UStream::readUInt32() {
    unsigned char b[4] = {0, 0, 0, 0};
    // A short read returns 0, just as a stored zero does; hasError() tells the two apart.
    if (read(b, 4) < 4) {
        failUnexpectedEnd();
        return 0;
    }
    uint32_t v;
    if (swapsBytes())
        v = (uint32_t(b[3])) | (uint32_t(b[2]) << 8) | (uint32_t(b[1]) << 16) | (uint32_t(b[0]) << 24);
    else
        std::memcpy(&v, b, 4);
    return v;
}

std::string UStream::readAll() {
    constexpr size_t kChunk = 16384;
    std::string result;
    char buffer[kChunk];
    while (!hasError() && !endReached()) {
        size_t n = read(buffer, kChunk);
        // Without this, a read that returns nothing and sets neither error nor end flag would loop
        // forever.
        if (n == 0) break;
        result.append(buffer, n);
    }
    return result;
}

}  // namespace qndl
