// SPDX-License-Identifier: GPL-3.0-or-later
// The per-sample steps of the delay-network kernels (comb tap with its share
// of the tap sum, allpass stage) and the choice of their compile-time form,
// shared by the SSE (vector_ops.cpp) and AVX2 (vector_ops_avx2.cpp) forms:
// each form runs its vector loop, then these steps for the samples left, so
// both tails compute exactly what the vector lanes compute.
// Threads: audio (no lock, no allocation)
#pragma once

#include <cstddef>
#include <type_traits>

namespace qndl::vops::detail {

// y = in (+ echo fb) (x m); sum += gain y.
template <bool kFeedback, bool kModulated>
inline void combTapSumStep(float* y, float* sum, const float* in, const float* fb, float echo, const float* m,
                           float gain, size_t i) noexcept {
    float v = in[i];
    if constexpr (kFeedback) v = v + echo * fb[i];
    if constexpr (kModulated) v = v * m[i];
    y[i] = v;
    sum[i] += gain * v;
}

// t = pd + negGain p (+ gain td).
template <bool kLast>
inline void allpassStageStep(float* t, const float* pd, const float* p, float negGain, const float* td, float gain,
                             size_t i) noexcept {
    float v = pd[i] + negGain * p[i];
    if constexpr (kLast) v = v + gain * td[i];
    t[i] = v;
}

// Calls run(feedback, modulated) with the two choices as std::bool_constant
// values: feedback when fb is given, modulated when m is.
template <typename Run>
inline void withCombTapForm(const float* fb, const float* m, Run run) noexcept {
    if (fb && m)
        run(std::true_type{}, std::true_type{});
    else if (fb)
        run(std::true_type{}, std::false_type{});
    else if (m)
        run(std::false_type{}, std::true_type{});
    else
        run(std::false_type{}, std::false_type{});
}

}  // namespace qndl::vops::detail
