// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/byte_order.h"
#include "bas/cfile_ustream.h"
#include "bas/mem_ustream.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace qndl {
namespace {

// Runs the fixed memory, growing memory and file streams through reading, seeking and failing. A
// short read only reports its count; the end flag is set by a later read that gets nothing, and a
// successful seek clears it. Integer reads take their byte order from a flag outside the stream,
// sampled when the stream is built. File streams keep failures as text, including those that first
// show on close.
TEST(MemUStream, ReadsUntilNothingIsLeftThenSetsEnd) {
    const char data[] = "abcdef";
    MemUStream s(data, 6);
    char buffer[8] = {};
    EXPECT_EQ(s.read(buffer, 4), 4u);
    EXPECT_FALSE(s.endReached());
    EXPECT_EQ(s.read(buffer, 4), 2u);
    EXPECT_EQ(s.lastReadCount(), 2u);
    EXPECT_FALSE(s.endReached());
    EXPECT_EQ(s.read(buffer, 4), 0u);
    EXPECT_TRUE(s.endReached());
    EXPECT_EQ(s.flags() & UStream::kEndReached, 4);
    // Seeking is unbounded; reading outside the bytes reads nothing.
    EXPECT_TRUE(s.seek(100, 0));
    EXPECT_FALSE(s.endReached());
    EXPECT_EQ(s.read(buffer, 1), 0u);
    EXPECT_TRUE(s.seek(-2, 2));
    EXPECT_EQ(s.tell(), 4);
    EXPECT_EQ(s.readAll(), "ef");
    EXPECT_TRUE(s.rewind());
    EXPECT_EQ(s.tell(), 0);
}

TEST(MemUStream, WriteIsABrokenInvariant) {
    const char data[] = "x";
    MemUStream s(data, 1);
    EXPECT_DEATH(s.write(data, 1), "bas/mem_ustream\\.cpp:[0-9]+: failed assertion `false'");
}

TEST(UStream, ReadAllTakesEveryChunk) {
    std::vector<char> data(40000);
    // The pattern holds zero bytes, at 0 and 256 for example, so a readAll that stopped at a NUL
    // would return too little.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    MemUStream s(data.data(), data.size());
    std::string all = s.readAll();
    EXPECT_EQ(all, std::string(data.begin(), data.end()));
    EXPECT_TRUE(s.endReached());
    EXPECT_EQ(s.readAll(), "");
}

TEST(UStream, OwnIntegerReadsSwapWhileTheLittleEndianFlagIsClear) {
    const unsigned char data[] = {1, 2, 3, 4, 9};
    bool saved = isLittleEndian();
    // Each stream keeps the byte order in force when it was built: the flag changes again before
    // the reads, yet the first stream still swaps. The saved value is put back so that later tests
    // see the flag unchanged.
    setLittleEndian(!hostIsLittleEndian());
    MemUStream swapping(data, sizeof data);
    setLittleEndian(hostIsLittleEndian());
    MemUStream plain(data, sizeof data);
    setLittleEndian(saved);

    EXPECT_TRUE(swapping.swapsBytes());
    EXPECT_FALSE(plain.swapsBytes());
    uint32_t hostOrder;
    // Copying the raw bytes gives the expected value on either kind of host: 0x04030201 on a
    // little-endian one, which the swap turns into 0x01020304.
    __builtin_memcpy(&hostOrder, data, 4);
    EXPECT_EQ(plain.readUInt32(), hostOrder);
    EXPECT_EQ(swapping.readUInt32(), __builtin_bswap32(hostOrder));
    // Only the byte 9 is left, too little for a 32-bit value, so the result is 0 with an error
    // text and not a partial number.
    EXPECT_EQ(plain.readUInt32(), 0u);
    EXPECT_EQ(plain.errorText(), "unexpected end of stream");
}

TEST(DynamicMemUStream, GrowsOnWriteAndReadsBack) {
    DynamicMemUStream s;
    EXPECT_EQ(s.write("abcd", 4), 4u);
    // Position 6 lies past the 4 bytes written; the next write fills 4 and 5 with zeros, making 7
    // bytes in all.
    EXPECT_TRUE(s.seek(6, 0));
    EXPECT_EQ(s.write("z", 1), 1u);
    EXPECT_EQ(s.bytes(), (std::vector<unsigned char>{'a', 'b', 'c', 'd', 0, 0, 'z'}));
    EXPECT_TRUE(s.seek(1, 0));
    EXPECT_EQ(s.write("XY", 2), 2u);
    EXPECT_EQ(s.tell(), 3);
    EXPECT_FALSE(s.seek(-1, 0));
    EXPECT_TRUE(s.rewind());
    EXPECT_EQ(s.readAll(), std::string("aXYd\0\0z", 7));
}

TEST(CFileUStream, MissingFileGivesTheSystemErrorText) {
    test::ScratchDir dir;
    CFileUStream s;
    EXPECT_FALSE(s.open(dir.file("absent.fxp"), "rb"));
    EXPECT_EQ(s.errorText(), "No such file or directory");
    EXPECT_EQ(s.name(), dir.file("absent.fxp"));
    char c;
    EXPECT_EQ(s.read(&c, 1), 0u);
    // A read without an open file also returns 0 but leaves the end flag clear, so callers can
    // tell it from a real end.
    EXPECT_FALSE(s.endReached());
}

// Writes are buffered: bytes that cannot reach the disk fail when the file
// is closed, and that failure must show in the error text.
TEST(CFileUStream, FailedFlushOnCloseIsAnError) {
    CFileUStream s;
    if (!s.open("/dev/full", "wb")) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(s.write("hello", 5), 5u);
    EXPECT_EQ(s.errorText(), "");
    // A marker value: close must leave errno as it found it, although the failed flush sets it,
    // and report the failure through errorText.
    errno = EINTR;
    s.close();
    EXPECT_EQ(errno, EINTR);
    EXPECT_EQ(s.errorText(), "No space left on device");
}

TEST(CFileUStream, WritesReadsAndFlagsTheEnd) {
    test::ScratchDir dir;
    CFileUStream s;
    ASSERT_TRUE(s.open(dir.file("a.bin"), "wb"));
    EXPECT_EQ(s.write("hello", 5), 5u);
    s.close();
    EXPECT_FALSE(s.isOpen());

    ASSERT_TRUE(s.open(dir.file("a.bin"), "rb"));
    EXPECT_EQ(s.errorText(), "");
    EXPECT_TRUE(s.seek(0, 2));
    EXPECT_EQ(s.tell(), 5);
    EXPECT_TRUE(s.rewind());
    char buffer[8];
    EXPECT_EQ(s.read(buffer, 8), 5u);
    EXPECT_FALSE(s.endReached());
    EXPECT_EQ(s.read(buffer, 8), 0u);
    EXPECT_TRUE(s.endReached());
    // Writing to a file opened for reading fails with the system's text.
    EXPECT_EQ(s.write("x", 1), 0u);
    EXPECT_FALSE(s.errorText().empty());

    // The text before a NUL names the file just written: it must not open.
    EXPECT_FALSE(s.open(dir.file("a.bin") + std::string("\0.fxp", 5), "rb"));
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(s.errorText(), "Invalid argument");
}

}  // namespace
}  // namespace qndl
