// SPDX-License-Identifier: GPL-3.0-or-later
// The per-note random range of a parameter (the strike point, the key
// release sample gain): a value is drawn around the current one at every
// note.
#pragma once

#include "params/records/tausworthe.h"

#include <cstdint>

namespace qndl {

struct AutoRandomizeRange {
    enum : int32_t { kAdditive = 0, kMultiplicative = 1 };

    int32_t enabled = 0;   // 0 off, 1 on
    int32_t mode = kMultiplicative;
    float low = 1.0f;      // offset (additive) or ratio (multiplicative)
    float high = 1.0f;

    bool operator==(const AutoRandomizeRange& other) const;
    bool operator!=(const AutoRandomizeRange& other) const { return !(*this == other); }

    // The interval the range spans around x, with x inside it:
    // [min(x, lo), max(x, hi)] where lo, hi are x * low, x * high
    // (multiplicative) or x + low, x + high (additive).
    void bounds(float x, float* lo, float* hi) const;

    // A value drawn around x: uniform candidates in bounds(x) accepted with
    // a triangular density that peaks at x and falls to 0 at both ends, at
    // most 10 candidates (the tenth is taken as it is). x itself when the
    // range is off or spans nothing.
    float draw(TauswortheState& state, float x) const;
};

}  // namespace qndl
