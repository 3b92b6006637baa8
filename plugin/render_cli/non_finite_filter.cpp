// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/non_finite_filter.h"

#include <emmintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace qndl {

// Clears the sign bits to get magnitudes, compares them with FLT_MAX and uses the result as a
// mask, so that a bad lane turns into +0 both in the stored samples and in the running peak. The
// vector loop takes whole groups of four; the scalar loop finishes the last zero to three samples,
// going on from the same index, count and peak.
int64_t silenceNonFinite(float* samples, int numSamples, float& peak) noexcept {
    int64_t count = 0;
    int i = 0;
    const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 largest = _mm_set1_ps(FLT_MAX);
    __m128 peak4 = _mm_setzero_ps();
    for (; i + 4 <= numSamples; i += 4) {
        __m128 x = _mm_loadu_ps(samples + i);
        __m128 magnitude = _mm_and_ps(x, magnitudeBits);
        const __m128 finite = _mm_cmple_ps(magnitude, largest);  // false for NaN and infinities
        const int finiteLanes = _mm_movemask_ps(finite);
        if (finiteLanes != 0xf) {
            x = _mm_and_ps(x, finite);
            _mm_storeu_ps(samples + i, x);
            magnitude = _mm_and_ps(magnitude, finite);
            // Counted without a library call, so the loop keeps its constants in registers.
            const int bad = ~finiteLanes & 0xf;
            // With lanes 0 and 2 bad, finiteLanes is binary 1010, bad is 0101 and the sum adds 1 +
            // 0 + 1 + 0 = 2.
            count += (bad & 1) + ((bad >> 1) & 1) + ((bad >> 2) & 1) + (bad >> 3);
        }
        peak4 = _mm_max_ps(peak4, magnitude);
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, peak4);
    float m = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    for (; i < numSamples; ++i) {
        if (!std::isfinite(samples[i])) {
            samples[i] = 0.0f;
            ++count;
        }
        m = std::max(m, std::fabs(samples[i]));
    }
    peak = m;
    return count;
}

}  // namespace qndl
