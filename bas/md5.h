// SPDX-License-Identifier: GPL-3.0-or-later
// MD5 message digest (RFC 1321).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qndl {

class Md5 {
public:
    using Digest = std::array<uint8_t, 16>;

    Md5();
    // Adds bytes; a length of 2^31 - 1 or more is a broken invariant.
    void update(const void* data, size_t length);
    // The digest of everything added; the context starts anew afterwards.
    Digest finish();
    // Writes the digest into 16 bytes.
    void finish(uint8_t digest[16]);

private:
    void reset();
    void transform(const uint8_t block[64]);

    uint32_t state_[4];
    uint64_t bitCount_;
    uint8_t buffer_[64];
};

}  // namespace qndl
