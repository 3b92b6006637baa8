// SPDX-License-Identifier: GPL-3.0-or-later
// L'Ecuyer's three-component combined Tausworthe generator (taus88). The
// caller owns the state; the engine keeps one per manager.
#pragma once

#include <cstdint>

namespace qndl {

struct TauswortheState {
    uint32_t s1 = 0x1745D12Du;
    uint32_t s2 = 0x49248EDBu;
    uint32_t s3 = 0x80000000u;

    // Seeds the three words from one number: s1 = seed + 0x1745D12D
    // (0x1745D12D itself when that is 2 or less), s2 = 0x49248EDB,
    // s3 = seed with its top bit set.
    void seed(uint32_t value);
};

// Advances all three components and returns s1 ^ s2 ^ s3.
uint32_t tauswortheNext(TauswortheState& state);

// A uniform number in [0, 1) from the next draw.
double tauswortheUniform(TauswortheState& state);

}  // namespace qndl
