// SPDX-License-Identifier: GPL-3.0-or-later
// `public_key` (lower case, the name the rest of the program uses): digests
// and the RSA public operation used to verify signed data files.
#pragma once

#include "bas/md5.h"
#include "bas/big_unsigned.h"

namespace qndl {

// An RSA public key: modulus and exponent.
class public_key {
public:
    public_key() = default;
    public_key(const vlong& modulus, const vlong& exponent) : m(modulus), e(exponent) {}

    // plain^e mod m.
    vlong encrypt(const vlong& plain) const;

    vlong m;
    vlong e;
};

}  // namespace qndl
