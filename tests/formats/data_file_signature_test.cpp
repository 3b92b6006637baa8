// SPDX-License-Identifier: GPL-3.0-or-later
// The data-file signature check against files signed by the key tool: the
// whole body counts, the trailer words do not, and no block the signer
// did not make passes (a changed padding, a value not below the modulus,
// a short file).
#include "formats/store/data_file_signature.h"

#include "bas/mem_ustream.h"
#include "tools/key_tool/montgomery_modexp.h"
#include "tools/key_tool/rsa_key_pair.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

using Bytes = std::vector<unsigned char>;

// Signs small bodies with generated keys and checks which files the verification accepts. The
// suite makes two key pairs once, before the first test, and the tests share them through pair()
// and otherPair(). A typical test builds a file with signedFile, changes a copy and passes it to
// verify. Where the message inside the block has to be wrong, resign opens the block with the
// public exponent, edits the message and closes it with the private one, so the refusal comes from
// the message check and not from a garbled block.
class DataFileSignatureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(generateRsaKeyPair(pair(), error)) << error;
        ASSERT_TRUE(generateRsaKeyPair(otherPair(), error, 512)) << error;
    }
    // The static local is one object for the whole program. Returning a reference lets
    // SetUpTestSuite fill the same pair that the tests read later.
    static RsaKeyPair& pair() {
        static RsaKeyPair p;
        return p;
    }
    static RsaKeyPair& otherPair() {
        static RsaKeyPair p;
        return p;
    }

    // Twelve head bytes and 40000 pattern bytes make 40012, long enough to reach past positions
    // 16383 and 16384, which are tested below.
    static Bytes body() {
        Bytes b = {0x05, 0x03, 0x02, 0x01, 24, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 40000; ++i) b.push_back(static_cast<unsigned char>(i * 13));
        return b;
    }
    static Bytes signedFile(const Bytes& content, const RsaKeyPair& key = pair()) {
        Bytes file = content;
        std::string error;
        EXPECT_TRUE(appendDataFileSignature(file, key, error)) << error;
        return file;
    }
    static bool verify(const Bytes& file, const RsaKeyPair& key = pair()) {
        MemUStream stream(file.data(), file.size());
        const DataFileKey k = dataFileKeyOf(key);
        return verifyDataFileSignature(stream, &k, 1);
    }
    // Replaces the block with the private operation on a message of our own.
    static void resign(Bytes& file, const std::function<void(unsigned char*)>& change) {
        const size_t blockAt = file.size() - kDataFileSignatureBlockSize;
        uint32_t words[kDataFileKeyWords];
        // The block holds its number as little-endian words, lowest word first, which is the order
        // fromWords gets here.
        for (size_t i = 0; i < kDataFileKeyWords; ++i) words[i] = readLittleEndianWord(&file[blockAt + 4 * i]);
        vlong s;
        s.fromWords(words, kDataFileKeyWords);
        // Raising the block to the public exponent undoes the private operation and gives back the
        // signed message.
        modexp(s, pair().publicExponent, pair().modulus).toWords(words, kDataFileKeyWords);
        unsigned char message[kDataFileSignatureBlockSize];
        // Byte i lies in word i / 4, shifted by 8 * (i % 4): byte 5 is bits 8 to 15 of word 1.
        for (size_t i = 0; i < kDataFileSignatureBlockSize; ++i) message[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
        change(message);
        for (size_t i = 0; i < kDataFileKeyWords; ++i) words[i] = readLittleEndianWord(message + 4 * i);
        vlong m;
        m.fromWords(words, kDataFileKeyWords);
        // The edited message must stay below the modulus, or verification would see it reduced.
        // Setting the top word to 1 is fine: a 1453-bit modulus has 13 bits in its 46th word, so
        // that word is at least 4096.
        montgomeryModexp(m, pair().privateExponent, pair().modulus).toWords(words, kDataFileKeyWords);
        for (size_t i = 0; i < kDataFileSignatureBlockSize; ++i)
            file[blockAt + i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    }
};

// Holds the generated key to the same length as the built-in one: (1453 + 31) / 32 is 46 words, so
// 184 bytes.
TEST_F(DataFileSignatureTest, KeyHasTheCheckedForm) {
    EXPECT_EQ(pair().modulus.bitLength(), 1453u);
    EXPECT_EQ(4 * ((pair().modulus.bitLength() + 31) / 32), kDataFileSignatureBlockSize);
    size_t count = 0;
    const DataFileKey* keys = builtInDataFileKeys(count);
    // Has to stop the test on failure, because keys[0] is read next.
    ASSERT_GE(count, 1u);
    vlong builtIn;
    builtIn.fromWords(keys[0].modulus, kDataFileKeyWords);
    EXPECT_EQ(builtIn.bitLength(), 1453u);
    EXPECT_EQ(keys[0].exponent, 65537u);
}

TEST_F(DataFileSignatureTest, SignedFilePassesAndEndsAtItsEnd) {
    const Bytes file = signedFile(body());
    EXPECT_EQ(file.size(), body().size() + 8 + kDataFileSignatureBlockSize);
    MemUStream stream(file.data(), file.size());
    const DataFileKey k = dataFileKeyOf(pair());
    EXPECT_TRUE(verifyDataFileSignature(stream, &k, 1));
    // The check must also consume the stream up to the last byte of the block.
    EXPECT_EQ(stream.tell(), static_cast<int64_t>(file.size()));
    // A tiny body too, and an empty one.
    EXPECT_TRUE(verify(signedFile({1, 2, 3})));
    // With no body the file is just the 8 trailer bytes and the block.
    EXPECT_TRUE(verify(signedFile({})));
}

TEST_F(DataFileSignatureTest, EveryBodyByteCounts) {
    const Bytes file = signedFile(body());
    // The positions cover the head, both sides of the 16384 border and the last body byte. Each
    // round flips one bit in a fresh copy.
    for (size_t at : {size_t{0}, size_t{4}, size_t{8}, size_t{16383}, size_t{16384}, body().size() - 1}) {
        Bytes changed = file;
        changed[at] ^= 0x01;
        EXPECT_FALSE(verify(changed)) << "body byte " << at;
    }
}

TEST_F(DataFileSignatureTest, TrailerWordsDoNotCount) {
    Bytes file = signedFile(body());
    // Inverts all 8 bytes between body and block, and the file must still pass.
    for (size_t i = 0; i < 8; ++i) file[body().size() + i] ^= 0xFF;
    EXPECT_TRUE(verify(file));
}

TEST_F(DataFileSignatureTest, OnlyTheSignersBlockPasses) {
    const Bytes good = signedFile(body());
    const size_t blockAt = good.size() - kDataFileSignatureBlockSize;
    // Each case gets its own copy of the valid file. The first alters the block directly, the next
    // four alter the message and sign it again, and the rest replace the block's whole value.
    const struct {
        const char* what;
        std::function<void(Bytes&)> change;
    } cases[] = {
        {"a block byte", [&](Bytes& f) { f[blockAt + 5] ^= 0x10; }},
        {"the length in the message", [](Bytes& f) { resign(f, [](unsigned char* m) { m[17] ^= 1; }); }},
        {"the padding of the message", [](Bytes& f) { resign(f, [](unsigned char* m) { m[20] ^= 1; }); }},
        {"the last padding byte", [](Bytes& f) { resign(f, [](unsigned char* m) { m[kDataFileSignatureBlockSize - 5] ^= 1; }); }},
        {"the top word of the message", [](Bytes& f) { resign(f, [](unsigned char* m) { m[kDataFileSignatureBlockSize - 4] = 1; }); }},
        {"a block equal to the modulus",
         [&](Bytes& f) {
             // The modulus fits the block, but as a number it is congruent to 0 and outside the
             // range of valid blocks.
             uint32_t w[kDataFileKeyWords];
             pair().modulus.toWords(w, kDataFileKeyWords);
             for (size_t i = 0; i < kDataFileSignatureBlockSize; ++i) f[blockAt + i] = static_cast<unsigned char>(w[i / 4] >> (8 * (i % 4)));
         }},
        {"a block of ones", [&](Bytes& f) { std::fill(f.begin() + static_cast<std::ptrdiff_t>(blockAt), f.end(), 0xFF); }},
        {"a block of zeros", [&](Bytes& f) { std::fill(f.begin() + static_cast<std::ptrdiff_t>(blockAt), f.end(), 0x00); }},
        {"the block value 1",
         [&](Bytes& f) {
             std::fill(f.begin() + static_cast<std::ptrdiff_t>(blockAt), f.end(), 0x00);
             // The lowest byte comes first, so this makes the block the number 1, which stays 1
             // under any exponent.
             f[blockAt] = 1;
         }},
    };
    // The re-signing itself keeps a valid file valid.
    Bytes same = good;
    // Without this control, a fault in resign would make the message cases fail verification for
    // the wrong reason.
    resign(same, [](unsigned char*) {});
    EXPECT_TRUE(verify(same));
    for (const auto& c : cases) {
        Bytes changed = good;
        c.change(changed);
        EXPECT_FALSE(verify(changed)) << c.what;
    }
}

TEST_F(DataFileSignatureTest, ShortFilesAndOtherKeysAreRefused) {
    const Bytes good = signedFile(body());
    // These cuts leave the block without a trailer, the block with half a trailer, 100 bytes that
    // are fewer than a block, nothing at all, and a file lacking its last byte.
    EXPECT_FALSE(verify(Bytes(good.end() - static_cast<std::ptrdiff_t>(kDataFileSignatureBlockSize), good.end())));
    EXPECT_FALSE(verify(Bytes(good.end() - static_cast<std::ptrdiff_t>(kDataFileSignatureBlockSize + 4), good.end())));
    EXPECT_FALSE(verify(Bytes(good.begin(), good.begin() + 100)));
    EXPECT_FALSE(verify(Bytes()));
    EXPECT_FALSE(verify(Bytes(good.begin(), good.end() - 1)));
    // Signed by another key: refused by this one, accepted where both are known.
    const Bytes foreign = signedFile(body(), otherPair());
    EXPECT_FALSE(verify(foreign));
    // The matching key stands second, so the check has to go on after the first key fails.
    const DataFileKey both[2] = {dataFileKeyOf(pair()), dataFileKeyOf(otherPair())};
    MemUStream stream(foreign.data(), foreign.size());
    EXPECT_TRUE(verifyDataFileSignature(stream, both, 2));
    // A stream that already failed.
    MemUStream failed(good.data(), good.size());
    // The bytes are a valid file, so the refusal can come just from the error state of the stream.
    failed.setError("broken");
    const DataFileKey k = dataFileKeyOf(pair());
    EXPECT_FALSE(verifyDataFileSignature(failed, &k, 1));
}

}  // namespace
}  // namespace qndl
