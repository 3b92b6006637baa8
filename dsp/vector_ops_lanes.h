// SPDX-License-Identifier: GPL-3.0-or-later
// Lane helpers for kernels written once on the compilers' vector types (four
// floats for SSE, eight for AVX2): a value in every lane, and a vector's
// load and store at any address. Always inlined, so they take the caller's
// instructions; an AVX2 kernel file includes them under its target (see
// vector_ops_steps.h).
// Threads: any (no state)
#pragma once

#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qndl::vops::lanes {

// x in every lane, as it is (a negative zero stays one); the compilers
// make it one broadcast.
template <typename V>
[[gnu::always_inline]] inline V splat(float x) noexcept {
    V v;
    for (unsigned lane = 0; lane < sizeof(V) / sizeof(float); ++lane) v[lane] = x;
    return v;
}

template <typename V>
[[gnu::always_inline]] inline V load(const float* p) noexcept {
    V v;
    std::memcpy(&v, p, sizeof(V));
    return v;
}

template <typename V>
[[gnu::always_inline]] inline void store(float* p, const V& v) noexcept {
    std::memcpy(p, &v, sizeof(V));
}

}  // namespace qndl::vops::lanes

#pragma GCC diagnostic pop
