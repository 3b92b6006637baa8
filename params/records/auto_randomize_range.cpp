// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/auto_randomize_range.h"

#include <algorithm>

namespace qndl {

namespace {
// Picks a random value near a given one by rejection: a uniform candidate is kept with a
// probability that shrinks with its distance from the centre. The cap on attempts bounds the time
// spent per call.
constexpr int kMaxDraws = 10;
}

bool AutoRandomizeRange::operator==(const AutoRandomizeRange& other) const {
    return enabled == other.enabled && mode == other.mode && low == other.low && high == other.high;
}

void AutoRandomizeRange::bounds(float x, float* lo, float* hi) const {
    const float a = mode == kMultiplicative ? x * low : x + low;
    const float b = mode == kMultiplicative ? x * high : x + high;
    *lo = std::min({a, b, x});
    *hi = std::max({a, b, x});
}

float AutoRandomizeRange::draw(TauswortheState& state, float x) const {
    if (!enabled)
        return x;
    float lo = 0.0f;
    float hi = 0.0f;
    bounds(x, &lo, &hi);
    // Also returns x when a bound is NaN, because the comparison then fails.
    if (!(hi > lo))
        return x;
    float candidate = x;
    for (int i = 0; i < kMaxDraws; ++i) {
        candidate = lo + static_cast<float>(tauswortheUniform(state)) * (hi - lo);
        // Triangular density: 1 at x, falling linearly to 0 at lo and hi.
        float density = 1.0f;
        // With lo 8, x 10 and hi 12, candidate 9 has density 0.5. The strict comparisons also keep
        // both divisors above zero.
        if (candidate < x)
            density = (candidate - lo) / (x - lo);
        else if (candidate > x)
            density = (hi - candidate) / (hi - x);
        if (static_cast<float>(tauswortheUniform(state)) < density)
            return candidate;
    }
    return candidate;
}

}  // namespace qndl
