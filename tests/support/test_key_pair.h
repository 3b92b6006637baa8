// SPDX-License-Identifier: GPL-3.0-or-later
// The signing key of the test programs: one key pair per program, made on
// first use, and its public half as the data-file reader takes it. The
// modulus (512 bits) is smaller than the built-in keys' (the check takes
// any size), so that each test program makes its key quickly also under
// the sanitizers.
#pragma once

#include "tools/key_tool/rsa_key_pair.h"

#include <gtest/gtest.h>

#include <string>

namespace qndl::test {

inline const RsaKeyPair& testKeyPair() {
    static const RsaKeyPair pair = [] {
        RsaKeyPair p;
        std::string error;
        if (!generateRsaKeyPair(p, error, 512)) ADD_FAILURE() << error;
        return p;
    }();
    return pair;
}

inline const DataFileKey& testKey() {
    static const DataFileKey key = dataFileKeyOf(testKeyPair());
    return key;
}

}  // namespace qndl::test
