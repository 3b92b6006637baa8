// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/rsa_public_key.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qndl {
namespace {

// Checks the parts of an RSA public key operation from the bottom up: the MD5 digest, the big
// integer arithmetic, then modular exponentiation with keys of one, five and 44 words. Big
// integers go in and out as vectors of 32-bit words with the least significant word first, through
// the two helpers fromVector and toVector. Expected values are known answers or identities such as
// q * b + r = a, so a fault in division also shows up in the key tests that build on it.
std::string hex(const std::array<uint8_t, 16>& digest) { return test::hexText(digest); }

// Digests the text in a single update and returns it as hex, the reference against which the
// piecewise digest is compared.
std::string md5Of(const std::string& text) {
    Md5 md5;
    md5.update(text.data(), text.size());
    return hex(md5.finish());
}

TEST(Md5, Rfc1321TestSuite) {
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite) EXPECT_EQ(md5Of(text), digest) << '"' << text << '"';
}

TEST(Md5, PiecewiseUpdatesEqualOneUpdate) {
    std::string text(1000, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 31 + 7);
    Md5 pieces;
    // The piece lengths run 1, 14, 27, 40, 53, 66, 79, 22 and so on, so pieces end at many offsets
    // within MD5's 64-byte blocks and some exceed a block. The minimum cuts the last piece to what
    // is left.
    for (size_t at = 0, step = 1; at < text.size(); at += step, step = step % 70 + 13)
        pieces.update(text.data() + at, std::min(step, text.size() - at));
    EXPECT_EQ(hex(pieces.finish()), md5Of(text));
    // The 16 bytes of a mapping set with no mappings, channel -1, transpose 0.
    const unsigned char set[16] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    Md5 a, b;
    a.update(set, 16);
    b.update(set, 7);
    b.update(set + 7, 9);
    EXPECT_EQ(a.finish(), b.finish());
}

TEST(Md5, HugeUpdateIsABrokenInvariant) {
    Md5 md5;
    char byte = 0;
    // The limit itself is already refused. Only one byte lies behind the pointer, so the assertion
    // has to come before any data is read.
    EXPECT_DEATH(md5.update(&byte, 2147483647u), "bas/md5\\.cpp:[0-9]+: failed assertion `length < 2147483647u'");
}

// Word 0 is the lowest: {5, 0x10} stands for 0x10 * 2^32 + 5.
vlong fromVector(const std::vector<uint32_t>& words) {
    vlong v;
    v.fromWords(words.data(), words.size());
    return v;
}

// Returns exactly count words: a shorter number is filled up with zeros at the top, a longer one
// loses its high words.
std::vector<uint32_t> toVector(const vlong& v, size_t count) {
    std::vector<uint32_t> words(count);
    v.toWords(words.data(), count);
    return words;
}

// 2^bits - 1
vlong mersenne(unsigned bits) {
    // The word count is rounded up, so 100 bits take 4 words.
    std::vector<uint32_t> words((bits + 31) / 32, 0xFFFFFFFFu);
    // Trims the top word to the bits left over: for 100 bits that is 4, giving 15. A multiple of
    // 32 must skip this, since the formula would turn its full top word into 0.
    if (bits % 32) words.back() = (1u << (bits % 32)) - 1;
    return fromVector(words);
}

TEST(Vlong, WordsAndBitLength) {
    EXPECT_EQ(vlong(0).wordCount(), 0u);
    EXPECT_EQ(vlong(0).bitLength(), 0u);
    EXPECT_EQ(vlong(1).bitLength(), 1u);
    EXPECT_EQ(vlong(0x80000000u).bitLength(), 32u);
    vlong v = fromVector({5, 0x10, 0, 0});
    // The two zero words at the top are not counted. The top word 0x10 has 5 bits, so the bit
    // length is 32 + 5 = 37.
    EXPECT_EQ(v.wordCount(), 2u);
    EXPECT_EQ(v.bitLength(), 37u);
    EXPECT_EQ(toVector(v, 4), (std::vector<uint32_t>{5, 0x10, 0, 0}));
    EXPECT_EQ(toVector(v, 1), std::vector<uint32_t>{5});
    vlong copy = v;  // shares, then copies on write
    // Writing to the copy must leave the number it shared its words with unchanged.
    copy.fromWords(std::vector<uint32_t>{9}.data(), 1);
    EXPECT_EQ(toVector(v, 2), (std::vector<uint32_t>{5, 0x10}));
    EXPECT_EQ(toVector(copy, 2), (std::vector<uint32_t>{9, 0}));
}

TEST(Vlong, Arithmetic) {
    vlong big = mersenne(100);
    vlong one(1);
    vlong sum = big + one;  // 2^100
    EXPECT_EQ(sum.bitLength(), 101u);
    EXPECT_EQ(sum - one, big);
    vlong product = big * big;  // 2^200 - 2^101 + 1
    EXPECT_EQ(product % big, vlong(0));
    EXPECT_EQ(product / big, big);
    EXPECT_EQ((product + vlong(7)) % big, vlong(7));
    EXPECT_TRUE(big < sum && sum > big && big != sum);
}

// A number times itself (one set of words: the squaring path) equals it
// times an equal number with words of its own, over word counts 1 to 70 and
// words from 0 to all ones (every carry of the doubling and the squares).
TEST(Vlong, SquaresEqualProductsOfEqualNumbers) {
    std::uint32_t state = 4242;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    for (size_t n = 1; n <= 70; n += 3)
        for (const int fill : {0, 1, 2}) {
            std::vector<uint32_t> words(n);
            for (uint32_t& w : words) w = fill == 0 ? next() : fill == 1 ? 0xFFFFFFFFu : (next() & 1u ? 0xFFFFFFFFu : 0u);
            words.back() |= 1u;
            vlong x, y;
            x.fromWords(words.data(), n);
            y.fromWords(words.data(), n);
            EXPECT_EQ(x * x, x * y) << n << " " << fill;
        }
}

// Division a word at a time: quotient and remainder rebuild the dividend,
// over word counts from 1 to 45, divisors whose top word is small, full or
// has its top bit set (the estimates' corrections and the add-back), equal
// and smaller dividends.
TEST(Vlong, DivisionRebuildsTheDividend) {
    // A fixed start value makes the sequence the same in every run, so a failing combination can
    // be repeated.
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    const auto number = [&](size_t words, std::uint32_t top) {
        std::vector<uint32_t> w(words);
        for (uint32_t& x : w) x = next();
        // The top word is set last and is never 0 in the calls below, so the number really has the
        // requested word count.
        if (!w.empty()) w.back() = top;
        return fromVector(w);
    };
    const std::uint32_t tops[] = {1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x12345u};
    for (size_t nb : {1u, 2u, 3u, 7u, 44u})
        for (size_t extra : {0u, 1u, 2u, 5u, 45u})
            for (std::uint32_t top : tops)
                for (int round = 0; round < 4; ++round) {
                    const vlong b = number(nb, top);
                    // Odd rounds use a full top word, even rounds a random one whose lowest bit is
                    // set to keep it from being 0. With no extra words the dividend can be smaller
                    // than the divisor.
                    const vlong a = number(nb + extra, round % 2 ? 0xFFFFFFFFu : next() | 1u);
                    vlong q, r;
                    vlong::divide(a, b, q, r);
                    // Both checks are needed: a remainder below the divisor together with an exact
                    // rebuild leaves just one possible quotient.
                    ASSERT_TRUE(r < b) << nb << " " << extra << " " << top;
                    ASSERT_EQ(q * b + r, a) << nb << " " << extra << " " << top;
                }
    // Quotient words of 0xFFFFFFFF and the add-back: (2^64 - 1) * d + (d - 1).
    const vlong d = fromVector({0x00000001u, 0x80000000u});
    // The remainder d - 1 is the largest possible, so the dividend is one short of 2^64 * d and a
    // quotient estimate one too high would show.
    const vlong a = mersenne(64) * d + (d - vlong(1));
    EXPECT_EQ(a / d, mersenne(64));
    EXPECT_EQ(a % d, d - vlong(1));
    EXPECT_EQ(d / d, vlong(1));
    EXPECT_EQ(d % d, vlong(0));
    EXPECT_EQ(vlong(5) / d, vlong(0));
    EXPECT_EQ(vlong(5) % d, vlong(5));
}

TEST(PublicKey, SmallKeyKnownAnswer) {
    // p = 61, q = 53, n = 3233, e = 17, d = 2753
    public_key key(vlong(3233), vlong(17));
    // 65^17 mod 3233 is 2790. Raising that to d = 2753 gives 65 again, so the same method serves
    // both directions.
    EXPECT_EQ(key.encrypt(vlong(65)), vlong(2790));
    public_key privateHalf(vlong(3233), vlong(2753));
    EXPECT_EQ(privateHalf.encrypt(vlong(2790)), vlong(65));
}

TEST(PublicKey, MultiWordKeyRoundTrip) {
    // p = 2^61 - 1, q = 2^89 - 1, e = 65537
    vlong n = mersenne(61) * mersenne(89);
    EXPECT_EQ(toVector(n, 5), (std::vector<uint32_t>{0x00000001, 0xe0000000, 0xfdffffff, 0xffffffff, 0x003fffff}));
    public_key key(n, vlong(65537));
    // The plain number has 87 bits and n has 150. It must be below n, because the round trip gives
    // back only the value modulo n.
    vlong plain = fromVector({0x2c9f4b87, 0xf158f2a8, 0x00661efd});
    vlong cipher = key.encrypt(plain);
    EXPECT_EQ(toVector(cipher, 5), (std::vector<uint32_t>{0x0c33430c, 0x5dfc6db1, 0x24dbc7d5, 0xbc04479d, 0x0031b38c}));
    vlong d = fromVector({0xff770089, 0x7f770088, 0xf77f8080, 0xf780087f, 0x0000087f});
    EXPECT_EQ(modexp(cipher, d, n), plain);
}

TEST(PublicKey, SignatureSizedKeyKnownAnswer) {
    // n = (2^127 - 1)(2^1279 - 1): 1406 bits, 44 words.
    vlong n = mersenne(127) * mersenne(1279);
    EXPECT_EQ(n.bitLength(), 1406u);
    public_key key(n, vlong(65537));
    const std::string message = "Sonavire test message for the RSA check";
    // Rounds up to whole words: the 39 bytes of the message need 10, and the last one carries 3
    // bytes.
    std::vector<uint32_t> words((message.size() + 3) / 4, 0);
    // Packs the bytes with the first one lowest, so "Sona" becomes 0x616e6f53. Going through
    // unsigned char keeps a byte above 127 from spreading its sign over the word.
    for (size_t i = 0; i < message.size(); ++i)
        words[i / 4] |= uint32_t(static_cast<unsigned char>(message[i])) << (8 * (i % 4));
    vlong cipher = key.encrypt(fromVector(words));
    const std::vector<uint32_t> expected = {
        0x2d77b989, 0x1f46b2a4, 0x424a6b0d, 0x88adb8f2, 0x0e4d212a, 0xb92ded22, 0x850a8572, 0x99cfc472,
        0xe0a18687, 0xb1b53159, 0xcdeed597, 0xc757a018, 0x7daaacf4, 0x933a2702, 0xe0aa43a8, 0x3d684fec,
        0xe0b24b3e, 0x3715038d, 0x78d3afc1, 0x3f75b075, 0x01c3ce13, 0x1456e1b7, 0x1aba4b65, 0xdab3e403,
        0x245cd68d, 0x367c5c5d, 0x720ac705, 0x901303a6, 0x23b1f725, 0x6fcdba10, 0x55f905fd, 0xb5b3413d,
        0x9da2dfaa, 0x6dbfbd6b, 0xa289ecd1, 0xd935748a, 0x195fde6e, 0xadf1a3c5, 0x8e80e50a, 0xd3c579ae,
        0x955047fd, 0x590a67af, 0x9fb73b5d, 0x0b59d8ea};
    EXPECT_EQ(toVector(cipher, 44), expected);
}

}  // namespace
}  // namespace qndl
