// SPDX-License-Identifier: GPL-3.0-or-later
// The per-sample steps of the send and multiply kernels of vector_ops,
// shared by their SSE (vector_ops.cpp) and AVX2 (vector_ops_avx2.cpp)
// forms: each form runs its vector loop, then these steps for the samples
// left, so both tails compute exactly what the vector lanes compute.
// Threads: audio (no lock, no allocation)
#pragma once

#include <cstddef>
#include <emmintrin.h>

namespace qndl::vops::detail {

// dstA += gA a, dstB += gB a, dstC += gC c (and dstD += gD c).
template <bool kFourth>
inline void addScaledPairsStep(float* dstA, float gA, float* dstB, float gB, const float* a, float* dstC, float gC,
                               float* dstD, float gD, const float* c, size_t i) noexcept {
    dstA[i] += gA * a[i];
    dstB[i] += gB * a[i];
    dstC[i] += gC * c[i];
    if constexpr (kFourth) dstD[i] += gD * c[i];
}

// dst *= src over the four samples from i; the lanes whose product lies
// below floor or is not a number, among the first `count` (1 to 4).
inline __m128 multiplyBelowGroup(float* dst, const float* src, __m128 floor, size_t i, size_t count) noexcept {
    const __m128 e = _mm_mul_ps(_mm_loadu_ps(dst + i), _mm_loadu_ps(src + i));
    _mm_storeu_ps(dst + i, e);
    const __m128i lanes = _mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int>(count)), _mm_set_epi32(3, 2, 1, 0));
    return _mm_and_ps(_mm_cmpnge_ps(e, floor), _mm_castsi128_ps(lanes));  // not a number counts as low
}

}  // namespace qndl::vops::detail
