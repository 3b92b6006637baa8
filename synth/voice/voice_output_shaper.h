// SPDX-License-Identifier: GPL-3.0-or-later
// The voice's output mix on one vector of samples (`shapeLanes`), written
// once for both the SSE (__m128) and the AVX2 (__m256) forms of
// voice_output_mix: the vector types' own operators, one multiply or add
// each, in the order the scalar stages take them. It carries no target of
// its own and is always inlined, so it takes the caller's instructions.
// Threads: audio (no lock, no allocation); worker (the voice renders ahead)
#pragma once

namespace qndl::voice_mix_kernels {

// e = m + direct s, d = reflected s, t = e + d; each plus shape x x (shape
// a for e and d, b for t).
template <typename V>
[[gnu::always_inline]] inline void shapeLanes(const V& direct, const V& reflected, const V& a, const V& b,
                                              const V& m, const V& s, V& main, V& second, V& mix) noexcept {
    const V e = m + direct * s;
    const V d = reflected * s;
    const V t = e + d;
    main = e + a * e * e;
    second = d + a * d * d;
    mix = t + b * t * t;
}

}  // namespace qndl::voice_mix_kernels
