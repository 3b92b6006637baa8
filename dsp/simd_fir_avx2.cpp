// SPDX-License-Identifier: GPL-3.0-or-later
// The FIR filter's AVX2 group of eight outputs. Only this file's function
// carries the AVX2 target; the filter calls it after the processor check.
// Each output gets the four-wide form's products and sums in the same order
// (two chains over the even and the odd taps, then their sum), unfused.
#include "dsp/simd_fir.h"

#include <immintrin.h>

namespace qndl::fir_kernels {

__attribute__((target("avx2"))) void filterEight(const float* taps, unsigned n, const float* newest,
                                                 float* out) noexcept {
    __m256 even = _mm256_setzero_ps(), odd = _mm256_setzero_ps();
    unsigned k = 0;
    for (; k + 2 <= n; k += 2) {
        even = _mm256_add_ps(even, _mm256_mul_ps(_mm256_broadcast_ss(taps + k), _mm256_loadu_ps(newest - k)));
        odd = _mm256_add_ps(odd, _mm256_mul_ps(_mm256_broadcast_ss(taps + k + 1), _mm256_loadu_ps(newest - k - 1)));
    }
    if (k < n) even = _mm256_add_ps(even, _mm256_mul_ps(_mm256_broadcast_ss(taps + k), _mm256_loadu_ps(newest - k)));
    _mm256_storeu_ps(out, _mm256_add_ps(even, odd));
}

}  // namespace qndl::fir_kernels
