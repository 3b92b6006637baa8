// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/archive.h"
#include "bas/mem_ustream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qndl {
namespace {

using Bytes = std::vector<unsigned char>;

// Splits a value into four bytes, lowest first, which is the byte order of every integer in these
// fixtures. For example le32(1000001), or 0x000F4241, gives 41 42 0F 00; each cast keeps only the
// low eight bits of the shifted value.
Bytes le32(uint32_t v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 24)};
}

// Joins the parts in the order given. A braced list such as {'a', 'b'} converts to Bytes, so raw
// payload bytes can stand beside le32 words.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Two different chunk tags, so that a mismatch can be provoked. Error texts show a tag as eight
// lowercase hex digits: this one appears as 38e0a319, the inner one as 616c6c64.
constexpr uint32_t kTag = 0x38E0A319;
constexpr uint32_t kInner = 0x616C6C64;

// One row of the error table: the stream's whole content, the read to run on it, and the exact
// text it must leave. The name only labels a failed comparison.
struct ErrorCase {
    const char* name;
    Bytes bytes;
    std::function<void(Archive&)> read;
    const char* error;
};

TEST(Archive, EveryReadErrorTextFromByteFixtures) {
    // The "too long" rows hold a count and no data. Expecting the corrupt text instead of "invalid
    // stream" therefore shows that the count is checked before its data are read. 1000001 is one
    // above the largest accepted count.
    const std::vector<ErrorCase> cases = {
        {"short int", {1, 2, 3}, [](Archive& a) { a.readInt32(); }, "invalid stream"},
        {"short float", {1}, [](Archive& a) { a.readFloat(); }, "invalid stream"},
        {"no byte", {}, [](Archive& a) { a.readByte(); }, "invalid stream"},
        {"string too long", le32(1000001), [](Archive& a) { std::string s; a.readString(s); },
         "Corrupt Archive err#archive:557"},
        {"string short", cat({le32(5), {'a', 'b'}}), [](Archive& a) { std::string s; a.readString(s); },
         "invalid stream"},
        {"bytes too long", le32(0xFFFFFFFF), [](Archive& a) { std::vector<char> b; a.readBytes(b); },
         "Corrupt Archive err#archive:557"},
        {"int vector too long", le32(1000001), [](Archive& a) { std::vector<int32_t> v; a.readIntVector(v); },
         "Corrupt Archive err#archive:557"},
        {"float vector short", cat({le32(2), le32(0)}), [](Archive& a) { std::vector<float> v; a.readFloatVector(v); },
         "invalid stream"},
        {"vector list too long", le32(1000001),
         [](Archive& a) { std::vector<std::vector<float>> l; a.readFloatVectorList(l); },
         "Corrupt Archive err#archive:557"},
        {"wrong tag", cat({le32(0x12345678), le32(0)}), [](Archive& a) { a.beginReadChunk(kTag); },
         "missing chunk 38e0a319"},
        {"negative length", cat({le32(kTag), le32(0xFFFFFFFF)}), [](Archive& a) { a.beginReadChunk(kTag); },
         "missing chunk 38e0a319"},
        {"header cut", le32(kTag), [](Archive& a) { a.beginReadChunk(kTag); }, "invalid stream"},
        {"end without chunk", {}, [](Archive& a) { a.endReadChunk(kTag); }, "mismatch chunk"},
        {"end other tag", cat({le32(kTag), le32(0)}),
         [](Archive& a) {
             // The text for a mismatched end joins two tags without a separator: first the one
             // passed to the end call, then the one of the chunk still open.
             a.beginReadChunk(kTag);
             a.endReadChunk(kInner);
         },
         "wrong chunk 616c6c6438e0a319"},
        {"bytes left in chunk", cat({le32(kTag), le32(8), le32(1), le32(2)}),
         [](Archive& a) {
             // The header declares 8 payload bytes and one integer takes 4, so the end call finds
             // 4 bytes unread and reports the chunk as corrupt.
             a.beginReadChunk(kTag);
             a.readInt32();
             a.endReadChunk(kTag);
         },
         "corrupt chunk 38e0a319"},
        {"read past chunk", cat({le32(kTag), le32(0), le32(1)}),
         [](Archive& a) {
             // The chunk declares length 0, but the stream holds four more bytes. The integer read
             // thus succeeds, and the overrun is noticed only when the chunk ends.
             a.beginReadChunk(kTag);
             a.readInt32();
             a.endChunk(kTag);
         },
         "corrupt chunk 38e0a319"},
        {"huge chunk", cat({le32(kTag), le32(16777217)}),
         [](Archive& a) { Bytes b; a.readChunkBytes(kTag, b); }, "huge chunk"},
        {"chunk bytes cut", cat({le32(kTag), le32(10), le32(7)}),
         [](Archive& a) { Bytes b; a.readChunkBytes(kTag, b); EXPECT_TRUE(b.empty()); }, "invalid stream"},
    };
    for (const ErrorCase& c : cases) {
        MemUStream stream(c.bytes.data(), c.bytes.size());
        // The second argument selects the direction: true reads, false writes. Each row gets its
        // own stream and archive, because an archive keeps its first error and would carry it into
        // the next row.
        Archive archive(stream, true);
        c.read(archive);
        EXPECT_EQ(archive.errorText(), c.error) << c.name;
    }
}

TEST(Archive, FirstErrorStaysAndLaterReadsYieldZero) {
    // After the header with the wrong tag come well-formed values: the integer 42 and the
    // one-letter string "x". A reader that carried on after the error would deliver them, so the
    // zero and the kept text below cannot come from a lack of data.
    Bytes bytes = cat({le32(0x12345678), le32(0), le32(42), le32(1), {'x'}});
    MemUStream stream(bytes.data(), bytes.size());
    Archive archive(stream, true);
    archive.beginReadChunk(kTag);
    EXPECT_EQ(archive.errorText(), "missing chunk 38e0a319");
    // Taken after the failed header read, so the test does not fix how many bytes that read
    // consumed, only that the later reads consume none.
    int64_t position = stream.tell();
    EXPECT_EQ(archive.readInt32(), 0);
    std::string text = "kept";
    archive.readString(text);
    std::vector<int32_t> values = {7};
    archive.readIntVector(values);
    // Neither another explicit error nor the end of a chunk that failed to open may replace the
    // first text.
    archive.setError("later");
    archive.endReadChunk(kTag);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(values, std::vector<int32_t>{7});
    EXPECT_EQ(stream.tell(), position);
    EXPECT_EQ(archive.errorText(), "missing chunk 38e0a319");
}

// Every two-way field, written then read back; after an error each read
// leaves its target as it was.
TEST(Archive, TwoWayFieldsRoundTripAndStopAfterAnError) {
    // The defaults serve twice: as the values written, and as the values that must survive reads
    // on a failed archive.
    struct Fields {
        int32_t i = -5;
        uint32_t u = 0xdeadbeefu;
        float f = 2.5f;
        uint8_t b = 200;
        std::string s = "Grand";
        std::vector<char> c = {'x', 'y'};
        std::vector<unsigned char> uc = {1, 255};
        std::vector<int32_t> iv = {3, -4};
        std::vector<float> fv = {0.5f};
        // One method serves both directions, since the archive's mode decides whether a field is
        // written or filled. The order of the calls is the byte layout, so writer and reader stay
        // in step only by sharing it.
        void serialize(Archive& ar) {
            ar.serializeInt32(i);
            ar.serializeUInt32(u);
            ar.serializeFloat(f);
            ar.serializeByte(b);
            ar.serializeString(s);
            ar.serializeBytes(c);
            ar.serializeBytes(uc);
            ar.serializeIntVector(iv);
            ar.serializeFloatVector(fv);
        }
    };
    Fields written;
    DynamicMemUStream out;
    Archive writer(out, false);
    written.serialize(writer);
    ASSERT_EQ(writer.errorText(), "");
    // Strings and vectors carry a four-byte count before their data, and nothing is padded. The
    // sum is 12 + 1 + 9 + 6 + 6 + 12 + 8 = 54 bytes.
    EXPECT_EQ(out.bytes().size(), 3u * 4 + 1 + (4 + 5) + (4 + 2) + (4 + 2) + (4 + 8) + (4 + 4));

    // Starts with values that differ from the written ones in every field, so a field that was
    // never read fails its comparison.
    Fields read{0, 0, 0.0f, 0, "", {}, {}, {}, {}};
    MemUStream in(out.bytes().data(), out.bytes().size());
    Archive reader(in, true);
    read.serialize(reader);
    ASSERT_EQ(reader.errorText(), "");
    EXPECT_EQ(read.i, written.i);
    EXPECT_EQ(read.u, written.u);
    EXPECT_EQ(read.f, written.f);
    EXPECT_EQ(read.b, written.b);
    EXPECT_EQ(read.s, written.s);
    EXPECT_EQ(read.c, written.c);
    EXPECT_EQ(read.uc, written.uc);
    EXPECT_EQ(read.iv, written.iv);
    EXPECT_EQ(read.fv, written.fv);

    Fields kept;
    // The error is set by hand on a reader that has succeeded so far, so the fields below are kept
    // because of the recorded error alone.
    reader.setError("earlier");
    kept.serialize(reader);
    EXPECT_EQ(kept.i, -5);
    EXPECT_EQ(kept.u, 0xdeadbeefu);
    EXPECT_EQ(kept.b, 200);
    EXPECT_EQ(kept.s, "Grand");
    EXPECT_EQ(kept.iv, (std::vector<int32_t>{3, -4}));
    EXPECT_EQ(reader.errorText(), "earlier");
}

// Long lists (over a thousand values, read a run at a time) hold every value
// in order; cut anywhere, the list is emptied and the stream stops where
// reading value by value stops: at its end.
TEST(Archive, LongVectorsReadWholeOrNotAtAll) {
    constexpr uint32_t kCount = 2500;
    Bytes whole = le32(kCount);
    for (uint32_t i = 0; i < kCount; ++i) {
        const Bytes value = le32(0x3F800000u + i * 977u);
        whole.insert(whole.end(), value.begin(), value.end());
    }
    const Bytes tail = le32(0xABCD1234);
    whole.insert(whole.end(), tail.begin(), tail.end());
    for (const size_t cut : {size_t(0), size_t(3), size_t(4100), size_t(4 * kCount + 2), size_t(4)}) {
        Bytes bytes(whole.begin(), whole.end() - static_cast<long>(cut));
        MemUStream stream(bytes.data(), bytes.size());
        Archive archive(stream, true);
        std::vector<float> v = {1.0f};
        archive.readFloatVector(v);
        const bool complete = cut <= 4;
        EXPECT_EQ(archive.hasError(), !complete) << cut;
        if (complete) {
            ASSERT_EQ(v.size(), kCount);
            for (uint32_t i = 0; i < kCount; ++i) {
                uint32_t bits;
                std::memcpy(&bits, &v[i], 4);
                EXPECT_EQ(bits, 0x3F800000u + i * 977u) << i;
            }
            EXPECT_EQ(archive.readInt32(), cut == 0 ? int32_t(0xABCD1234) : 0) << cut;
        } else {
            EXPECT_EQ(archive.errorText(), "invalid stream") << cut;
            EXPECT_TRUE(v.empty()) << cut;
            EXPECT_EQ(stream.tell(), static_cast<int64_t>(bytes.size())) << cut;
        }
    }
}

TEST(Archive, VectorReadsLeaveOrEmptyTheTarget) {
    {  // A refused count leaves the vector as it was.
        Bytes bytes = le32(1000001);
        MemUStream stream(bytes.data(), bytes.size());
        Archive archive(stream, true);
        std::vector<int32_t> v = {1, 2};
        archive.readIntVector(v);
        EXPECT_EQ(v, (std::vector<int32_t>{1, 2}));
    }
    {  // A short read empties it.
        // The count of 3 is within the limit, but only two integers follow. The target must end up
        // empty, holding neither the old {1, 2} nor the partial {5, 6}.
        Bytes bytes = cat({le32(3), le32(5), le32(6)});
        MemUStream stream(bytes.data(), bytes.size());
        Archive archive(stream, true);
        std::vector<int32_t> v = {1, 2};
        archive.readIntVector(v);
        EXPECT_EQ(archive.errorText(), "invalid stream");
        EXPECT_TRUE(v.empty());
    }
    {  // Lists of complex values are pairs of floats.
        // The count is in pairs, not floats: 1 is followed by eight bytes. 0x3F800000 is 1.0f, the
        // real part, and 0xC0000000 is -2.0f, the imaginary part.
        Bytes bytes = cat({le32(1), le32(0x3F800000), le32(0xC0000000)});
        MemUStream stream(bytes.data(), bytes.size());
        Archive archive(stream, true);
        std::vector<std::complex<float>> l;
        archive.readComplexList(l);
        // Must stop the test on failure, because indexing an empty vector on the next line would
        // be undefined.
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(l[0], std::complex<float>(1.0f, -2.0f));
    }
}

TEST(Archive, StringCountLimitIsOneMillion) {
    // The largest accepted count, with all its data present. Together with the refused 1000001 in
    // the error table it pins the limit from both sides.
    Bytes bytes = cat({le32(1000000), Bytes(1000000, 'z')});
    MemUStream stream(bytes.data(), bytes.size());
    Archive archive(stream, true);
    std::string s;
    archive.readString(s);
    EXPECT_EQ(archive.errorText(), "");
    EXPECT_EQ(s.size(), 1000000u);
}

TEST(Archive, NestedChunksRoundTripByteExact) {
    DynamicMemUStream out;
    {
        Archive archive(out, false);
        archive.beginChunk(kTag);
        archive.writeInt32(-2);
        archive.beginChunk(kInner);
        std::string name = "ab";
        archive.serializeString(name);
        archive.writeFloat(1.0f);
        archive.endChunk(kInner);
        std::vector<int32_t> ids = {3};
        archive.serializeIntVector(ids);
        archive.endChunk(kTag);
        EXPECT_EQ(archive.errorText(), "");
        // Each end call must remove the frame its begin call added, so none is left once the outer
        // chunk is closed.
        EXPECT_TRUE(archive.chunkFrames().empty());
    }
    // A length counts the payload without its own eight-byte header. The inner one is 4 + 2 + 4 =
    // 10; the outer one is 4 for the integer, 8 + 10 for the whole inner chunk and 4 + 4 for the
    // vector, which makes 30.
    Bytes expected = cat({le32(kTag), le32(30), le32(0xFFFFFFFE), le32(kInner), le32(10), le32(2), {'a', 'b'},
                          le32(0x3F800000), le32(1), le32(3)});
    EXPECT_EQ(out.bytes(), expected);

    MemUStream in(out.bytes().data(), out.bytes().size());
    Archive archive(in, true);
    // In read mode the same begin and end calls check the tags and lengths that they produced when
    // writing.
    archive.beginChunk(kTag);
    EXPECT_EQ(archive.readInt32(), -2);
    archive.beginChunk(kInner);
    std::string name;
    archive.serializeString(name);
    float f = 0;
    archive.serializeFloat(f);
    archive.endChunk(kInner);
    std::vector<int32_t> ids;
    archive.serializeIntVector(ids);
    archive.endChunk(kTag);
    EXPECT_EQ(archive.errorText(), "");
    EXPECT_EQ(name, "ab");
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(ids, std::vector<int32_t>{3});
}

TEST(Archive, ReadChunkBytesTakesThePayload) {
    // The last byte, 0xEE, lies behind the three declared payload bytes and must not reach the
    // result.
    Bytes bytes = cat({le32(kTag), le32(3), {9, 8, 7}, {0xEE}});
    MemUStream stream(bytes.data(), bytes.size());
    Archive archive(stream, true);
    Bytes payload;
    archive.readChunkBytes(kTag, payload);
    EXPECT_EQ(archive.errorText(), "");
    EXPECT_EQ(payload, (Bytes{9, 8, 7}));
}

// A stream that accepts a fixed number of bytes and then refuses.
class FullStream : public DynamicMemUStream {
public:
    explicit FullStream(size_t room) : room_(room) {}
    size_t write(const void* buffer, size_t length) override {
        // A write is all or nothing: one that does not fit stores no byte and leaves the room
        // unchanged. Checking first also keeps the unsigned subtraction below from wrapping.
        if (length > room_) {
            setError("disk full");
            return 0;
        }
        room_ -= length;
        return DynamicMemUStream::write(buffer, length);
    }

private:
    size_t room_;
};

TEST(Archive, WriteFailureRecordsHoustonAndLaterWritesDoNothing) {
    // Room for one integer and a half: the first write leaves 2 bytes, so the second, which needs
    // 4, is refused. The archive then reports its own text, not the stream's "disk full".
    FullStream out(6);
    Archive archive(out, false);
    archive.writeInt32(1);
    archive.writeInt32(2);
    EXPECT_EQ(archive.errorText(), "houston?(2)");
    archive.writeString("ignored");
    archive.beginChunk(kTag);
    EXPECT_EQ(out.bytes(), le32(1));

    // This stream has no size limit, so its staying empty shows that the archive's recorded error
    // alone holds back the writes.
    DynamicMemUStream other;
    Archive refused(other, false);
    refused.setCorrupt("midimappings", 255);
    refused.writeInt32(7);
    refused.writeFloat(1.0f);
    EXPECT_TRUE(other.bytes().empty());
    EXPECT_EQ(refused.errorText(), "Corrupt Archive err#midimappings:255");
}

TEST(Archive, WriteModeChunkErrors) {
    DynamicMemUStream out;
    Archive archive(out, false);
    archive.endChunk(kTag);
    EXPECT_EQ(archive.errorText(), "mismatch chunk");

    // A second archive is needed because the first keeps "mismatch chunk" and would hide the next
    // error.
    DynamicMemUStream out2;
    Archive second(out2, false);
    second.beginChunk(kTag);
    second.endChunk(kInner);
    EXPECT_EQ(second.errorText(), "wrong chunk 616c6c6438e0a319");
}

TEST(Archive, NotesAndFirstError) {
    DynamicMemUStream s;
    Archive archive(s, true);
    EXPECT_FALSE(archive.hasNote("VERSION_ERROR"));
    // An absent note reads as 0, the same as a note stored with value 0. Only hasNote tells the
    // two apart, as the note added with 0 below shows.
    EXPECT_EQ(archive.getNote("tri"), 0);
    archive.addNote("VERSION_ERROR", 0);
    archive.addNote("tri", 88);
    // Adding a name again replaces its value: 85 is read back, not 88.
    archive.addNote("tri", 85);
    EXPECT_TRUE(archive.hasNote("VERSION_ERROR"));
    EXPECT_EQ(archive.getNote("tri"), 85);
    archive.setError("Upgrade your version of Sonavire LUMO!");
    archive.setError("second");
    EXPECT_EQ(archive.errorText(), "Upgrade your version of Sonavire LUMO!");
}

}  // namespace
}  // namespace qndl
