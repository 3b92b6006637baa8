// SPDX-License-Identifier: GPL-3.0-or-later
// The FIR filter's AVX2 groups of eight outputs (one, two or four groups a
// pass). Only this file's functions carry the AVX2 target; the filter calls
// them after the processor check.
// Each output gets the four-wide form's products and sums in the same order
// (two chains over the even and the odd taps, then their sum), unfused.
#include "dsp/simd_fir.h"

#include <immintrin.h>

namespace qndl::fir_kernels {

namespace {

// B groups of eight outputs side by side: 2 B chains in flight, each
// output's own sums as in the single group.
template <int B>
__attribute__((target("avx2"))) inline void filterGroups(const float* taps, unsigned n, const float* newest,
                                                         float* out) {
    __m256 even[B], odd[B];
    for (int b = 0; b < B; ++b) even[b] = odd[b] = _mm256_setzero_ps();
    unsigned k = 0;
    for (; k + 2 <= n; k += 2) {
        const __m256 t0 = _mm256_broadcast_ss(taps + k), t1 = _mm256_broadcast_ss(taps + k + 1);
#pragma GCC unroll 4
        for (int b = 0; b < B; ++b) {
            even[b] = _mm256_add_ps(even[b], _mm256_mul_ps(t0, _mm256_loadu_ps(newest + 8 * b - k)));
            odd[b] = _mm256_add_ps(odd[b], _mm256_mul_ps(t1, _mm256_loadu_ps(newest + 8 * b - k - 1)));
        }
    }
    if (k < n) {
        const __m256 t0 = _mm256_broadcast_ss(taps + k);
        for (int b = 0; b < B; ++b)
            even[b] = _mm256_add_ps(even[b], _mm256_mul_ps(t0, _mm256_loadu_ps(newest + 8 * b - k)));
    }
    for (int b = 0; b < B; ++b) _mm256_storeu_ps(out + 8 * b, _mm256_add_ps(even[b], odd[b]));
}

}  // namespace

__attribute__((target("avx2"))) void filterEight(const float* taps, unsigned n, const float* newest,
                                                 float* out) noexcept {
    filterGroups<1>(taps, n, newest, out);
}

__attribute__((target("avx2"))) void filterSixteen(const float* taps, unsigned n, const float* newest,
                                                   float* out) noexcept {
    filterGroups<2>(taps, n, newest, out);
}

__attribute__((target("avx2"))) void filterThirtyTwo(const float* taps, unsigned n, const float* newest,
                                                     float* out) noexcept {
    filterGroups<4>(taps, n, newest, out);
}

}  // namespace qndl::fir_kernels
