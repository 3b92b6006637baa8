// SPDX-License-Identifier: GPL-3.0-or-later
// The abstract byte stream that archives, files and resources are read
// through.
//
// A stream has a name (the file path for file streams), keeps the first
// error as text (empty while all is well) and a flags byte:
//   bit 0  errors are fatal (setError ends the process with a notice)
//   bit 1  multi-byte values are swapped (the process-wide little-endian
//          flag was clear when the stream was made)
//   bit 2  a read found the end of the stream
// Deleting a stream through this base closes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qndl {

class UStream {
public:
    enum : uint8_t { kErrorsFatal = 1u << 0, kSwapBytes = 1u << 1, kEndReached = 1u << 2 };

    explicit UStream(const std::string& name = std::string(), bool errorsFatal = false);
    virtual ~UStream();
    UStream(const UStream&) = delete;
    UStream& operator=(const UStream&) = delete;

    // Returns the number of bytes read; also kept as lastReadCount().
    virtual size_t read(void* buffer, size_t length) = 0;
    // Returns the number of bytes written.
    virtual size_t write(const void* buffer, size_t length) = 0;
    // whence: 0 from the start, 1 from the current position, 2 from the end.
    // A successful seek clears the end flag.
    [[nodiscard]] virtual bool seek(int64_t offset, int whence) = 0;
    virtual int64_t tell() = 0;
    [[nodiscard]] bool rewind() { return seek(0, 0); }
    // Releases what the stream reads from (file streams close their file).
    virtual void close() {}

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    const std::string& errorText() const { return error_; }
    bool hasError() const { return !error_.empty(); }
    // Keeps the first error; later ones are ignored. Fatal for streams made
    // with fatal errors.
    void setError(const std::string& text);
    // Records "unexpected end of stream".
    void failUnexpectedEnd();

    uint8_t flags() const { return flags_; }
    bool errorsFatal() const { return (flags_ & kErrorsFatal) != 0; }
    bool swapsBytes() const { return (flags_ & kSwapBytes) != 0; }
    bool endReached() const { return (flags_ & kEndReached) != 0; }
    size_t lastReadCount() const { return lastRead_; }

    // The stream's own 32-bit reads: four bytes in host order, swapped
    // while the swap flag is set; fewer than four bytes give 0 and
    // failUnexpectedEnd().
    uint32_t readUInt32();
    int32_t readInt32() { return static_cast<int32_t>(readUInt32()); }

    // Reads the rest of the stream, 16384 bytes at a time, until an error,
    // the end flag or a read that returns nothing.
    std::string readAll();

protected:
    // Resets error text and end flag (a stream that opens a new file).
    void resetState();
    void setEndReached(bool reached);
    void setLastReadCount(size_t count) { lastRead_ = count; }

private:
    std::string name_;
    std::string error_;
    uint8_t flags_ = 0;
    size_t lastRead_ = 0;
};

}  // namespace qndl
