// SPDX-License-Identifier: GPL-3.0-or-later
// The chunked little-endian archive over a byte stream.
//
// An archive reads or writes (fixed for its life) one UStream. Integers and
// floats travel as four little-endian bytes on every host; a string or a
// byte vector is an int32 byte count followed by the bytes; a value vector
// is a uint32 count followed by the elements. A chunk is an int32 tag and an
// int32 payload length followed by the payload.
//
// The archive keeps the first error as text (empty while all is well; the
// first error recorded stays). Once an error is recorded every read yields 0
// or leaves its target unchanged, and every write and chunk operation does
// nothing, so a reader or writer can run to its end and look at the error
// once. Counts read from a stream are checked before anything is allocated:
// strings, byte vectors and value vectors hold at most 1,000,000 entries,
// chunk payloads read whole at most 16 MiB.
//
// Named notes (text -> int) carry side results such as "VERSION_ERROR".
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qndl {

// The check unit and number of a count or length above Archive::kMaxCount:
// "Corrupt Archive err#archive:557".
inline constexpr const char* kArchiveCheckUnit = "archive";
inline constexpr int kCountLimitCheck = 557;

class UStream;

class Archive {
public:
    static constexpr uint32_t kMaxCount = 1000000;
    static constexpr uint32_t kMaxChunkBytes = 16777216;

    struct ChunkFrame {
        int32_t tag;
        int32_t length;
        int64_t start;  // stream position of the payload
    };

    Archive(UStream& stream, bool reading);
    virtual ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool isReading() const { return reading_; }
    UStream* stream() const { return stream_; }

    // Errors.
    const std::string& errorText() const { return error_; }
    bool hasError() const { return !error_.empty(); }
    void setError(const std::string& text);
    // Records "Corrupt Archive err#<source>:<number>".
    void setCorrupt(const char* source, int number);

    // Notes.
    void addNote(const std::string& name, int32_t value);
    bool hasNote(const std::string& name) const;
    int32_t getNote(const std::string& name) const;
    const std::map<std::string, int32_t>& notes() const { return notes_; }

    // Reading. A short read, a stream error or the stream's end flag
    // records "invalid stream".
    int32_t readInt32();
    uint32_t readUInt32() { return static_cast<uint32_t>(readInt32()); }
    float readFloat();
    uint8_t readByte();
    void readString(std::string& text);
    void readBytes(std::vector<char>& bytes);
    void readBytes(std::vector<unsigned char>& bytes);
    void readIntVector(std::vector<int32_t>& values);
    void readFloatVector(std::vector<float>& values);
    void readIntVectorList(std::vector<std::vector<int32_t>>& list);
    void readFloatVectorList(std::vector<std::vector<float>>& list);
    void readComplexList(std::vector<std::complex<float>>& list);
    // Reads a whole chunk of the tag into bytes ("huge chunk" above 16 MiB).
    void readChunkBytes(uint32_t tag, std::vector<unsigned char>& bytes);
    void readChunkBytes(uint32_t tag, std::vector<char>& bytes);

    // Writing. A stream that then holds an error or its end flag records
    // "houston?(2)".
    void writeInt32(int32_t value);
    void writeUInt32(uint32_t value) { writeInt32(static_cast<int32_t>(value)); }
    void writeFloat(float value);
    void writeByte(uint8_t value);
    void writeString(const std::string& text);
    void writeBytes(const std::vector<char>& bytes);
    void writeBytes(const std::vector<unsigned char>& bytes);
    void writeIntVector(const std::vector<int32_t>& values);
    void writeFloatVector(const std::vector<float>& values);
    // Bytes as they are, without a count.
    void writeRaw(const void* data, size_t size);

    // Either direction by the reading flag.
    void serializeInt32(int32_t& value);
    void serializeUInt32(uint32_t& value);
    void serializeFloat(float& value);
    void serializeByte(uint8_t& value);
    void serializeString(std::string& text);
    void serializeBytes(std::vector<char>& bytes);
    void serializeBytes(std::vector<unsigned char>& bytes);
    void serializeIntVector(std::vector<int32_t>& values);
    void serializeFloatVector(std::vector<float>& values);

    // The same vector encodings in the (archive, vector) call form.
    static void readIntVector(Archive& ar, std::vector<int32_t>& v) { ar.readIntVector(v); }
    static void readFloatVector(Archive& ar, std::vector<float>& v) { ar.readFloatVector(v); }
    static void serializeIntVector(Archive& ar, std::vector<int32_t>& v) { ar.serializeIntVector(v); }
    static void serializeFloatVector(Archive& ar, std::vector<float>& v) { ar.serializeFloatVector(v); }
    static void readIntVectorList(Archive& ar, std::vector<std::vector<int32_t>>& l) { ar.readIntVectorList(l); }
    static void readFloatVectorList(Archive& ar, std::vector<std::vector<float>>& l) { ar.readFloatVectorList(l); }
    static void readComplexList(Archive& ar, std::vector<std::complex<float>>& l) { ar.readComplexList(l); }

    // Chunks.
    // Reads tag and length; pushes the frame when the tag is the expected
    // one and the length not negative, else "missing chunk %08x".
    void beginReadChunk(uint32_t tag);
    // Pops the innermost frame: "mismatch chunk" without one, "wrong chunk
    // %08x%08x" (expected, found) for another tag, "corrupt chunk %08x" when
    // the position is not the payload's end. Unread bytes are not skipped.
    void endReadChunk(uint32_t tag);
    // Reading: beginReadChunk. Writing: the tag, the placeholder length -1,
    // and a frame at the position after them.
    void beginChunk(uint32_t tag);
    // Reading: endReadChunk. Writing: pops the frame (the same tag errors),
    // writes the payload length into the length field and seeks back to the
    // payload's end.
    void endChunk(uint32_t tag);
    const std::vector<ChunkFrame>& chunkFrames() const { return frames_; }

protected:
    // For archives whose bytes go somewhere other than a stream (a digest):
    // write mode without a stream; the subclass overrides putBytes.
    Archive();
    // Where written bytes go; returns false on a failure (recorded by the
    // caller as "houston?(2)").
    [[nodiscard]] virtual bool putBytes(const void* data, size_t size);

private:
    [[nodiscard]] bool getBytes(void* data, size_t size);
    [[nodiscard]] bool readCount(uint32_t& count);
    // The two-way fields: read (a scalar is left as it is once an error is
    // recorded) or write, by the reading flag.
    template <class T> void serializeScalar(T& value, T (Archive::*read)(), void (Archive::*write)(T));
    template <class T> void serializeWith(T& value, void (Archive::*read)(T&), void (Archive::*write)(const T&));
    template <class Byte> void readByteVector(std::vector<Byte>& bytes);
    template <class Byte> void readChunkInto(uint32_t tag, std::vector<Byte>& bytes);
    template <class T, class ReadOne> void readList(std::vector<T>& list, ReadOne readOne);
    // False when the list must be read value by value (the stream is back at its start).
    template <class T> [[nodiscard]] bool readWordList(std::vector<T>& list);
    template <class T, class WriteOne> void writeList(const std::vector<T>& list, WriteOne writeOne);
    [[nodiscard]] bool popFrame(uint32_t tag, ChunkFrame& frame);

    UStream* stream_;
    bool reading_;
    std::string error_;
    std::map<std::string, int32_t> notes_;
    std::vector<ChunkFrame> frames_;
};

}  // namespace qndl
