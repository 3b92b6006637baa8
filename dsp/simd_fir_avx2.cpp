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

// One tap pair into one group's two chains: even += t0 * x[p], odd += t1 * x[p - 1].
__attribute__((target("avx2"))) inline void addPair(__m256& even, __m256& odd, __m256 t0, __m256 t1,
                                                    const float* p) {
    even = _mm256_add_ps(even, _mm256_mul_ps(t0, _mm256_loadu_ps(p)));
    odd = _mm256_add_ps(odd, _mm256_mul_ps(t1, _mm256_loadu_ps(p - 1)));
}

// B groups of eight outputs side by side (B = 1, 2 or 4): 2 B chains in
// flight, each output's own sums as in the single group. The chains are
// named values rather than an array so that they stay in registers, and the
// history is walked by pointer.
template <int B>
__attribute__((target("avx2"))) inline void filterGroups(const float* taps, unsigned n, const float* newest,
                                                         float* out) {
    static_assert(B == 1 || B == 2 || B == 4);
    __m256 e0 = _mm256_setzero_ps(), o0 = e0, e1 = e0, o1 = e0, e2 = e0, o2 = e0, e3 = e0, o3 = e0;
    const float* t = taps;
    const float* p = newest;
#pragma GCC unroll 2
    for (unsigned pairs = n / 2; pairs > 0; --pairs, t += 2, p -= 2) {
        const __m256 t0 = _mm256_broadcast_ss(t), t1 = _mm256_broadcast_ss(t + 1);
        addPair(e0, o0, t0, t1, p);
        if constexpr (B >= 2) addPair(e1, o1, t0, t1, p + 8);
        if constexpr (B >= 4) {
            addPair(e2, o2, t0, t1, p + 16);
            addPair(e3, o3, t0, t1, p + 24);
        }
    }
    if (n & 1u) {
        const __m256 t0 = _mm256_broadcast_ss(t);
        e0 = _mm256_add_ps(e0, _mm256_mul_ps(t0, _mm256_loadu_ps(p)));
        if constexpr (B >= 2) e1 = _mm256_add_ps(e1, _mm256_mul_ps(t0, _mm256_loadu_ps(p + 8)));
        if constexpr (B >= 4) {
            e2 = _mm256_add_ps(e2, _mm256_mul_ps(t0, _mm256_loadu_ps(p + 16)));
            e3 = _mm256_add_ps(e3, _mm256_mul_ps(t0, _mm256_loadu_ps(p + 24)));
        }
    }
    _mm256_storeu_ps(out, _mm256_add_ps(e0, o0));
    if constexpr (B >= 2) _mm256_storeu_ps(out + 8, _mm256_add_ps(e1, o1));
    if constexpr (B >= 4) {
        _mm256_storeu_ps(out + 16, _mm256_add_ps(e2, o2));
        _mm256_storeu_ps(out + 24, _mm256_add_ps(e3, o3));
    }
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
