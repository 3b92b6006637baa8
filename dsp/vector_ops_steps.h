// SPDX-License-Identifier: GPL-3.0-or-later
// The send and multiply kernels of vector_ops written once for their SSE
// (vector_ops.cpp, four lanes) and AVX2 (vector_ops_avx2.cpp, eight lanes)
// forms: each runs its vector loop, then per-sample steps (or a last group
// of four) for the samples left, so both compute exactly what the vector
// lanes compute. Only the vector types' own operators are used, one
// multiply or add each. Nothing here carries a target of its own and all
// of it is always inlined, so it takes the caller's instructions.
// Threads: audio (no lock, no allocation)
#pragma once

#include <cstddef>
#include <emmintrin.h>

// Clang wants the AVX2 target on the kernels themselves before it lets them
// take and give eight-lane vectors: the AVX2 file defines
// QNDL_VECTOR_OPS_AVX2 before it includes this (no copy of these is kept).
#if defined(__clang__) && defined(QNDL_VECTOR_OPS_AVX2)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#endif
#include "dsp/vector_ops_lanes.h"

// Vectors pass by value between these always-inlined helpers, so no call
// ever takes the 32-byte vectors' ABI the compiler warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qndl::vops::detail {

// addScaledPairs: dstA += gA a, dstB += gB a, dstC += gC c (and dstD += gD c)
// a vector of V at a time, then sample by sample.
template <typename V, bool kFourth>
[[gnu::always_inline]] inline void addScaledPairsRun(float* dstA, float gA, float* dstB, float gB, const float* a,
                                                     float* dstC, float gC, float* dstD, float gD, const float* c,
                                                     size_t n) noexcept {
    constexpr size_t kLanes = sizeof(V) / sizeof(float);
    const V ga = lanes::splat<V>(gA), gb = lanes::splat<V>(gB), gc = lanes::splat<V>(gC), gd = lanes::splat<V>(gD);
    size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const V x = lanes::load<V>(a + i), y = lanes::load<V>(c + i);
        lanes::store(dstA + i, lanes::load<V>(dstA + i) + ga * x);
        lanes::store(dstB + i, lanes::load<V>(dstB + i) + gb * x);
        lanes::store(dstC + i, lanes::load<V>(dstC + i) + gc * y);
        if constexpr (kFourth) lanes::store(dstD + i, lanes::load<V>(dstD + i) + gd * y);
    }
    for (; i < n; ++i) {
        dstA[i] += gA * a[i];
        dstB[i] += gB * a[i];
        dstC[i] += gC * c[i];
        if constexpr (kFourth) dstD[i] += gD * c[i];
    }
}

// multiplyAnyBelow: dst *= src a vector of V at a time, then a group of
// four at a time (the last one whole, its lanes past n not looked at);
// the lanes of the vectors and of the groups that saw a product below the
// floor or not a number.
template <typename V, typename I>
[[gnu::always_inline]] inline I multiplyAnyBelowRun(float* dst, const float* src, float floor, size_t n,
                                                    __m128& lowGroups) noexcept {
    constexpr size_t kLanes = sizeof(V) / sizeof(float);
    const V f = lanes::splat<V>(floor);
    I atFloor = ~I{};  // the lanes whose every product so far was at the floor or above
    size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const V e = lanes::load<V>(dst + i) * lanes::load<V>(src + i);
        lanes::store(dst + i, e);
        atFloor = atFloor & (e >= f);  // not a number counts as low
    }
    const __m128 f4 = _mm_set1_ps(floor);
    lowGroups = _mm_setzero_ps();
    for (; i < n; i += 4) {
        const __m128 e = _mm_mul_ps(_mm_loadu_ps(dst + i), _mm_loadu_ps(src + i));
        _mm_storeu_ps(dst + i, e);
        const int count = n - i < 4 ? static_cast<int>(n - i) : 4;
        const __m128i lanes = _mm_cmpgt_epi32(_mm_set1_epi32(count), _mm_set_epi32(3, 2, 1, 0));
        lowGroups = _mm_or_ps(lowGroups, _mm_and_ps(_mm_cmpnge_ps(e, f4), _mm_castsi128_ps(lanes)));
    }
    return ~atFloor;
}

}  // namespace qndl::vops::detail

#pragma GCC diagnostic pop
#if defined(__clang__) && defined(QNDL_VECTOR_OPS_AVX2)
#pragma clang attribute pop
#endif
