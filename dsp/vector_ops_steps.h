// SPDX-License-Identifier: GPL-3.0-or-later
// The per-sample steps of the send and multiply kernels of vector_ops,
// shared by their SSE (vector_ops.cpp) and AVX2 (vector_ops_avx2.cpp)
// forms: each form runs its vector loop, then these steps for the samples
// left, so both tails compute exactly what the vector lanes compute.
// Threads: audio (no lock, no allocation)
#pragma once

#include <cstddef>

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

// dst *= src; whether the product lies below floor or is not a number.
inline bool multiplyBelowStep(float* dst, const float* src, float floor, size_t i) noexcept {
    dst[i] *= src[i];
    return !(dst[i] >= floor);
}

}  // namespace qndl::vops::detail
