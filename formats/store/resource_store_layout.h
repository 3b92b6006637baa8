// SPDX-License-Identifier: GPL-3.0-or-later
// Byte layout of the resource store file "presources.dat", shared by the
// store's reader and the packer that makes the file at build time.
//
// Every byte of the file is stored exclusive-or'ed with kResourceScrambleByte.
// After unscrambling (integers little-endian):
//   0    16  magic "Quendal RSRC0100", no terminator
//   16   4   entry count, at most 1000
//   20   ..  index entries: offset int32, size int32, 16-byte digest (MD5
//            of the plain entry bytes), name length int32 (at most 999),
//            name bytes
//   ..   4   marker 0x00001234
//   ..   ..  entry data, each entry's bytes at its offset
//   end of the entry listed last: 4  end marker 0x00009876
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qndl {

inline constexpr const char* kResourceStoreFileName = "presources.dat";
inline constexpr char kResourceStoreMagic[] = "Quendal RSRC0100";
inline constexpr size_t kResourceStoreMagicSize = 16;
inline constexpr uint32_t kResourceStoreMaxEntries = 1000;
inline constexpr uint32_t kResourceStoreMaxNameLength = 999;
inline constexpr uint32_t kResourceIndexMarker = 0x00001234;
inline constexpr uint32_t kResourceEndMarker = 0x00009876;
inline constexpr size_t kResourceIndexEntryFixedSize = 4 + 4 + 16 + 4;
inline constexpr uint8_t kResourceScrambleByte = 0xA7;

inline void scrambleResourceBytes(unsigned char* bytes, size_t count) {
    // Eight bytes a step, then the rest one by one.
    constexpr uint64_t kEight = 0x0101010101010101ull * kResourceScrambleByte;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        word ^= kEight;
        std::memcpy(bytes + i, &word, 8);
    }
    for (; i < count; ++i) bytes[i] ^= kResourceScrambleByte;
}

}  // namespace qndl
