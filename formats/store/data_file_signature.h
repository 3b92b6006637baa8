// SPDX-License-Identifier: GPL-3.0-or-later
// The signature check of preset data files of the current layout.
//
// A signed file of L bytes is its body (every byte from the magic number
// on), two 32-bit trailer words the check ignores, and a signature block of
// `size` bytes, size = 4 * ceil(bits of the modulus / 32) (184 for the
// 46-word keys built in). The block is a little-endian number S < n; the
// message S^e mod n, written back little-endian, must be exactly:
//   bytes 0-15           MD5 of the body
//   bytes 16-19          body length, uint32 little-endian
//   bytes 20 to size-5   the padding pattern kSignaturePadding(i)
//   bytes size-4 to end  zero (keeps the message below the modulus)
// Checking the whole block, not only the first 20 bytes, is what keeps a
// small exponent or a made-up block from passing.
//
// Every failure gives false (unreadable stream, a file shorter than the
// block, a short read, S not below the modulus, any difference); no
// message is produced. The check moves the stream's position; the caller
// seeks back. It keeps no state.
#pragma once

#include "bas/ustream.h"

#include <cstddef>
#include <cstdint>

namespace qndl {

inline constexpr size_t kDataFileKeyWords = 46;
inline constexpr size_t kDataFileSignatureBlockSize = 4 * kDataFileKeyWords;
inline constexpr size_t kDataFileTrailerSize = 8;

// A public key: modulus and exponent words, least significant first.
struct DataFileKey {
    uint32_t modulus[kDataFileKeyWords];
    uint32_t exponent;
};

inline constexpr uint8_t kSignaturePadding(size_t index) { return static_cast<uint8_t>(0x5C ^ (index * 37)); }

inline uint32_t readLittleEndianWord(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The message the signer signs for a body with this digest and length,
// for a block of `size` bytes (a multiple of 4, at least 24).
inline void fillDataFileSignatureMessage(const uint8_t digest[16], uint32_t bodyLength, unsigned char* message,
                                         size_t size = kDataFileSignatureBlockSize) {
    for (size_t i = 0; i < 16; ++i) message[i] = digest[i];
    for (size_t b = 0; b < 4; ++b) message[16 + b] = static_cast<unsigned char>(bodyLength >> (8 * b));
    for (size_t i = 20; i + 4 < size; ++i) message[i] = kSignaturePadding(i);
    for (size_t i = size - 4; i < size; ++i) message[i] = 0;
}

// The keys built into this program (the build's own and any it trusts).
const DataFileKey* builtInDataFileKeys(size_t& count);

// True when the file's block is a signature of its body by one of the keys;
// then bodyLength (when given) receives the length of the signed body.
bool verifyDataFileSignature(UStream& stream, const DataFileKey* keys, size_t keyCount,
                             int64_t* bodyLength = nullptr);
// The same with the built-in keys.
bool verifyDataFileSignature(UStream& stream);

}  // namespace qndl
