// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/tausworthe.h"

namespace qndl {

// Seeds and steps a random state of three words; each uniform number costs one step, whose 32 bits
// are scaled by 2^-32 to stay below 1.
void TauswortheState::seed(uint32_t value) {
    s1 = value + 0x1745D12Du;
    // The sum wraps modulo 2^32. tauswortheNext masks off the lowest bit of s1, so a start at 0 or
    // 1 would hold this word at 0.
    if (s1 <= 2u)
        s1 = 0x1745D12Du;
    s2 = 0x49248EDBu;
    s3 = value | 0x80000000u;
}

uint32_t tauswortheNext(TauswortheState& s) {
    s.s1 = ((s.s1 & 0xFFFFFFFEu) << 12) ^ (((s.s1 << 13) ^ s.s1) >> 19);
    s.s2 = ((s.s2 & 0xFFFFFFF8u) << 4) ^ (((s.s2 << 2) ^ s.s2) >> 25);
    s.s3 = ((s.s3 & 0xFFFFFFF0u) << 17) ^ (((s.s3 << 3) ^ s.s3) >> 11);
    return s.s1 ^ s.s2 ^ s.s3;
}

double tauswortheUniform(TauswortheState& state) {
    return static_cast<double>(tauswortheNext(state)) * (1.0 / 4294967296.0);
}

}  // namespace qndl
