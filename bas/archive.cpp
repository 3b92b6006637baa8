// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/archive.h"

#include "bas/notices.h"
#include "bas/string_utils.h"
#include "bas/ustream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qndl {

namespace {

// Moves values between memory and a byte stream in a fixed little-endian layout. Reads narrow down
// to getBytes() and writes to writeRaw(), which record the first failure in one sticky error;
// later calls then pass through without effect. Counted strings and lists are built from the
// scalar calls, and chunks wrap such data in a tag and a length. The frames_ stack ties the start
// of a chunk to its end, so nested chunks must be closed innermost first. The serialize calls
// choose their direction from the flag fixed at construction.
uint32_t fromLittleEndian(const unsigned char* b) {
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// Shifts rather than a memory copy give the same bytes on any host: 0x12345678 becomes 78 56 34
// 12.
void toLittleEndian(uint32_t v, unsigned char* b) {
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v >> 16);
    b[3] = static_cast<unsigned char>(v >> 24);
}

// Pieces in which counted data is read, so that a count that promises more
// than the stream holds never allocates the whole promise.
constexpr size_t kReadPiece = 65536;

}  // namespace

// Only the address of the stream is kept and the destructor does not touch it, so the stream must
// outlive the archive.
Archive::Archive(UStream& stream, bool reading) : stream_(&stream), reading_(reading) {}

// beginChunk() asserts a stream, so an archive built this way serves for values outside chunks.
Archive::Archive() : stream_(nullptr), reading_(false) {}

Archive::~Archive() = default;

// ---- errors and notes ----

void Archive::setError(const std::string& text) {
    // An empty text would record nothing, because hasError() tests for a non-empty error_.
    if (error_.empty()) error_ = text;
}

void Archive::setCorrupt(const char* source, int number) {
    if (hasError()) return;
    setError(Formatter("Corrupt Archive err#%s:%d") % source % number);
}

void Archive::addNote(const std::string& name, int32_t value) { notes_[name] = value; }

bool Archive::hasNote(const std::string& name) const { return notes_.count(name) != 0; }

// A missing note also gives 0; hasNote() tells it from a stored 0.
int32_t Archive::getNote(const std::string& name) const {
    auto it = notes_.find(name);
    return it == notes_.end() ? 0 : it->second;
}

// ---- raw transfer ----

bool Archive::getBytes(void* data, size_t size) {
    if (hasError()) return false;
    QNDL_ASSERT(stream_ != nullptr);
    // A request for no bytes skips the stream call and counts as complete, but the stream's state
    // is still checked below.
    size_t n = size == 0 ? 0 : stream_->read(data, size);
    // The end flag fails the read even when all bytes arrived. After a short read the target may
    // be partly filled, so callers must discard it.
    if (n < size || stream_->hasError() || stream_->endReached()) {
        setError("invalid stream");
        return false;
    }
    return true;
}

// Reports failure only by its result; writeRaw() turns that into the recorded error, which also
// covers a subclass's override.
bool Archive::putBytes(const void* data, size_t size) {
    QNDL_ASSERT(stream_ != nullptr);
    size_t n = size == 0 ? 0 : stream_->write(data, size);
    return n == size && !stream_->hasError() && !stream_->endReached();
}

void Archive::writeRaw(const void* data, size_t size) {
    // The other write calls end here, so this one test stops them all after an error: a string
    // whose count failed does not send its bytes either.
    if (hasError()) return;
    if (!putBytes(data, size)) setError("houston?(2)");
}

// ---- scalar values ----

int32_t Archive::readInt32() {
    unsigned char b[4];
    if (!getBytes(b, 4)) return 0;
    return static_cast<int32_t>(fromLittleEndian(b));
}

float Archive::readFloat() {
    uint32_t bits = readUInt32();
    float value;
    // Copies the bit pattern; a cast would convert the integer's numeric value instead. After a
    // failed read the bits are 0, which gives 0.0f.
    std::memcpy(&value, &bits, 4);
    return value;
}

uint8_t Archive::readByte() {
    uint8_t b = 0;
    if (!getBytes(&b, 1)) return 0;
    return b;
}

void Archive::writeInt32(int32_t value) {
    unsigned char b[4];
    toLittleEndian(static_cast<uint32_t>(value), b);
    writeRaw(b, 4);
}

void Archive::writeFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    writeUInt32(bits);
}

void Archive::writeByte(uint8_t value) { writeRaw(&value, 1); }

// When reading, the call that fails still stores the 0 it got; only fields after it keep their old
// values.
template <class T>
void Archive::serializeScalar(T& value, T (Archive::*read)(), void (Archive::*write)(T)) {
    if (!reading_)
        (this->*write)(value);
    else if (!hasError())
        value = (this->*read)();
}

template <class T>
void Archive::serializeWith(T& value, void (Archive::*read)(T&), void (Archive::*write)(const T&)) {
    if (reading_)
        (this->*read)(value);
    else
        (this->*write)(value);
}

void Archive::serializeInt32(int32_t& value) { serializeScalar(value, &Archive::readInt32, &Archive::writeInt32); }
void Archive::serializeUInt32(uint32_t& value) { serializeScalar(value, &Archive::readUInt32, &Archive::writeUInt32); }
void Archive::serializeFloat(float& value) { serializeScalar(value, &Archive::readFloat, &Archive::writeFloat); }
void Archive::serializeByte(uint8_t& value) { serializeScalar(value, &Archive::readByte, &Archive::writeByte); }

// ---- counted byte strings ----

bool Archive::readCount(uint32_t& count) {
    if (hasError()) return false;
    count = readUInt32();
    // A failed read returns 0, which would pass for a valid empty list without this second test.
    if (hasError()) return false;
    // Exactly kMaxCount is accepted. The comparison is unsigned, so a stored -1 arrives as
    // 4294967295 and is refused.
    if (count > kMaxCount) {
        setCorrupt(kArchiveCheckUnit, kCountLimitCheck);
        return false;
    }
    return true;
}

// Grows the buffer only as data really arrives: a count of 150000 is read as 65536, 65536 and
// 18928 bytes. If the stream ends early, at most one piece was allocated for nothing.
template <class Byte>
void Archive::readByteVector(std::vector<Byte>& bytes) {
    uint32_t count;
    if (!readCount(count)) return;
    std::vector<Byte> result;
    while (result.size() < count) {
        size_t old = result.size();
        size_t piece = std::min<size_t>(count - old, kReadPiece);
        result.resize(old + piece);
        if (!getBytes(result.data() + old, piece)) return;
    }
    // Swapped in only once complete, so a failure above leaves the caller's vector as it was.
    bytes.swap(result);
}

void Archive::readString(std::string& text) {
    if (hasError()) return;
    std::vector<char> bytes;
    readByteVector(bytes);
    if (!hasError()) text.assign(bytes.data(), bytes.size());
}

void Archive::readBytes(std::vector<char>& bytes) { readByteVector(bytes); }
void Archive::readBytes(std::vector<unsigned char>& bytes) { readByteVector(bytes); }

void Archive::writeString(const std::string& text) {
    writeInt32(static_cast<int32_t>(text.size()));
    writeRaw(text.data(), text.size());
}

void Archive::writeBytes(const std::vector<char>& bytes) {
    writeInt32(static_cast<int32_t>(bytes.size()));
    writeRaw(bytes.data(), bytes.size());
}

void Archive::writeBytes(const std::vector<unsigned char>& bytes) {
    writeInt32(static_cast<int32_t>(bytes.size()));
    writeRaw(bytes.data(), bytes.size());
}

void Archive::serializeString(std::string& text) { serializeWith(text, &Archive::readString, &Archive::writeString); }
void Archive::serializeBytes(std::vector<char>& bytes) { serializeWith(bytes, &Archive::readBytes, &Archive::writeBytes); }
void Archive::serializeBytes(std::vector<unsigned char>& bytes) {
    serializeWith(bytes, &Archive::readBytes, &Archive::writeBytes);
}

// ---- value vectors and lists ----

// A list is a uint32 count (at most kMaxCount; above it the list stays as
// it was) followed by the elements. The elements are collected before the
// list is replaced; after an error inside the elements the list is emptied.
template <class T, class ReadOne>
void Archive::readList(std::vector<T>& list, ReadOne readOne) {
    uint32_t count;
    if (!readCount(count)) return;
    std::vector<T> result;
    // The reservation is capped because elements may be large; a longer list grows as its elements
    // are read.
    result.reserve(std::min<size_t>(count, 4096));
    for (uint32_t i = 0; i < count; ++i) {
        T element{};
        readOne(element);
        // Tested after each element, so a large count on a short stream stops at the first failed
        // read instead of collecting zeros.
        if (hasError()) {
            list.clear();
            return;
        }
        result.push_back(std::move(element));
    }
    list.swap(result);
}

template <class T, class WriteOne>
void Archive::writeList(const std::vector<T>& list, WriteOne writeOne) {
    writeUInt32(static_cast<uint32_t>(list.size()));
    for (const T& element : list) {
        // Ends the loop early; the remaining writes would do nothing anyway.
        if (hasError()) return;
        writeOne(element);
    }
}

// A list of 4-byte values, read a run of words at a time where the stream
// holds them all; where it does not, the stream goes back to the list's
// start and readList reads it value by value, so that the error, the
// stream's state and the emptied list are those of that path.
template <class T>
bool Archive::readWordList(std::vector<T>& list) {
    static_assert(sizeof(T) == 4);
    if (hasError()) return false;
    const int64_t start = stream_->tell();
    uint32_t count;
    if (!readCount(count)) return true;
    std::vector<T> result;
    result.reserve(std::min<size_t>(count, 4096));
    constexpr uint32_t kRun = 1024;
    unsigned char bytes[4 * kRun];
    for (uint32_t done = 0; done < count;) {
        const uint32_t run = std::min(kRun, count - done);
        const size_t wanted = 4u * run;
        if (stream_->read(bytes, wanted) != wanted || stream_->hasError() || stream_->endReached()) {
            if (stream_->seek(start, SEEK_SET)) return false;
            setError("invalid stream");
            list.clear();
            return true;
        }
        for (uint32_t i = 0; i < run; ++i) {
            const uint32_t word = fromLittleEndian(bytes + 4 * i);
            T value;
            std::memcpy(&value, &word, 4);
            result.push_back(value);
        }
        done += run;
    }
    list.swap(result);
    return true;
}

void Archive::readIntVector(std::vector<int32_t>& values) {
    if (!readWordList(values)) readList(values, [this](int32_t& v) { v = readInt32(); });
}

void Archive::readFloatVector(std::vector<float>& values) {
    if (!readWordList(values)) readList(values, [this](float& v) { v = readFloat(); });
}

// Both levels have their own count and limit. An error in an inner list is seen by the outer
// readList(), which then empties the whole outer list.
void Archive::readIntVectorList(std::vector<std::vector<int32_t>>& list) {
    readList(list, [this](std::vector<int32_t>& v) { readIntVector(v); });
}

void Archive::readFloatVectorList(std::vector<std::vector<float>>& list) {
    readList(list, [this](std::vector<float>& v) { readFloatVector(v); });
}

void Archive::readComplexList(std::vector<std::complex<float>>& list) {
    readList(list, [this](std::complex<float>& c) {
        // Two statements fix the order, real part first; as constructor arguments the two reads
        // could run in either order.
        float re = readFloat();
        float im = readFloat();
        c = std::complex<float>(re, im);
    });
}

void Archive::writeIntVector(const std::vector<int32_t>& values) {
    writeList(values, [this](int32_t v) { writeInt32(v); });
}

void Archive::writeFloatVector(const std::vector<float>& values) {
    writeList(values, [this](float v) { writeFloat(v); });
}

void Archive::serializeIntVector(std::vector<int32_t>& values) {
    serializeWith(values, &Archive::readIntVector, &Archive::writeIntVector);
}
void Archive::serializeFloatVector(std::vector<float>& values) {
    serializeWith(values, &Archive::readFloatVector, &Archive::writeFloatVector);
}

// ---- chunks ----

void Archive::beginReadChunk(uint32_t tag) {
    if (hasError()) return;
    QNDL_ASSERT(stream_ != nullptr);
    uint32_t found = readUInt32();
    int32_t length = readInt32();
    // One test covers both reads, since after a failed tag the length read does nothing and
    // returns 0.
    if (hasError()) return;
    // The negative length test also refuses a chunk whose writer never reached endChunk(), because
    // its length field still holds the placeholder -1.
    if (found != tag || length < 0) {
        setError(formatString("missing chunk %08x", tag));
        return;
    }
    frames_.push_back(ChunkFrame{static_cast<int32_t>(tag), length, stream_->tell()});
}

bool Archive::popFrame(uint32_t tag, ChunkFrame& frame) {
    if (frames_.empty()) {
        setError("mismatch chunk");
        return false;
    }
    frame = frames_.back();
    // The frame is removed before its tag is compared, so it is gone even when the tags differ.
    frames_.pop_back();
    if (static_cast<uint32_t>(frame.tag) != tag) {
        setError(formatString("wrong chunk %08x%08x", tag, static_cast<uint32_t>(frame.tag)));
        return false;
    }
    return true;
}

void Archive::endReadChunk(uint32_t tag) {
    if (hasError()) return;
    ChunkFrame frame;
    if (!popFrame(tag, frame)) return;
    // The payload must be consumed exactly: with start 108 and length 20 the position has to be
    // 128.
    if (stream_->tell() != frame.start + frame.length) setError(formatString("corrupt chunk %08x", tag));
}

void Archive::beginChunk(uint32_t tag) {
    if (reading_) {
        beginReadChunk(tag);
        return;
    }
    if (hasError()) return;
    QNDL_ASSERT(stream_ != nullptr);
    writeUInt32(tag);
    writeInt32(-1);
    if (hasError()) return;
    // The length 0 is not used when writing; endChunk() works it out from stream positions.
    frames_.push_back(ChunkFrame{static_cast<int32_t>(tag), 0, stream_->tell()});
}

void Archive::endChunk(uint32_t tag) {
    if (reading_) {
        endReadChunk(tag);
        return;
    }
    if (hasError()) return;
    ChunkFrame frame;
    if (!popFrame(tag, frame)) return;
    int64_t end = stream_->tell();
    int64_t length = end - frame.start;
    // The length field is the four bytes just before the payload. For a chunk begun at 100 the
    // payload starts at 108; if it ends at 128, the length 20 is written at 104. The stream must
    // therefore be able to seek.
    if (length < 0 || length > INT32_MAX || !stream_->seek(frame.start - 4, 0)) {
        setError("houston?(2)");
        return;
    }
    writeInt32(static_cast<int32_t>(length));
    if (hasError()) return;
    // Returns to the payload's end; otherwise the next write would overwrite the start of this
    // payload.
    if (!stream_->seek(frame.start + length, 0)) setError("houston?(2)");
}

void Archive::readChunkBytes(uint32_t tag, std::vector<unsigned char>& bytes) { readChunkInto(tag, bytes); }
void Archive::readChunkBytes(uint32_t tag, std::vector<char>& bytes) { readChunkInto(tag, bytes); }

template <class Byte>
void Archive::readChunkInto(uint32_t tag, std::vector<Byte>& bytes) {
    // Unlike readBytes(), the old contents are dropped at once, so a failed header or an oversized
    // length leaves the vector empty.
    bytes.clear();
    beginReadChunk(tag);
    if (hasError()) return;
    // With no error recorded, beginReadChunk() has just pushed this frame and refused negative
    // lengths, so back() exists and the cast keeps the value.
    uint32_t length = static_cast<uint32_t>(frames_.back().length);
    if (length > kMaxChunkBytes) {
        setError("huge chunk");
        return;
    }
    while (bytes.size() < length) {
        size_t old = bytes.size();
        size_t piece = std::min<size_t>(length - old, kReadPiece);
        bytes.resize(old + piece);
        if (!getBytes(bytes.data() + old, piece)) {
            bytes.clear();
            return;
        }
    }
    endReadChunk(tag);
}

}  // namespace qndl
