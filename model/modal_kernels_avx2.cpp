// SPDX-License-Identifier: GPL-3.0-or-later
// AVX2 forms of the modal solver's inner loops, four doubles at a time.
// Only these functions carry the AVX2 target; modal_kernels.cpp calls them
// after the processor check. Multiplies and adds stay unfused.
#include "model/modal_kernels.h"

#include <cmath>
#include <immintrin.h>

namespace qndl::modal::detail {

// The four chains sit in the four lanes: lane c does what chain c of the
// plain form does, operation for operation.
__attribute__((target("avx2"))) void addDecayingSineAvx2(double* out, size_t n, double a, double d,
                                                         double w) noexcept {
    SineChains s = startSineChains(a, d, w);
    const __m256d sr = _mm256_set1_pd(s.stepRe), si = _mm256_set1_pd(s.stepIm);
    __m256d re = _mm256_loadu_pd(s.re), im = _mm256_loadu_pd(s.im);
    size_t l = 0;
    for (; l + 4 <= n; l += 4) {
        _mm256_storeu_pd(out + l, _mm256_add_pd(_mm256_loadu_pd(out + l), im));
        const __m256d r = _mm256_sub_pd(_mm256_mul_pd(re, sr), _mm256_mul_pd(im, si));
        im = _mm256_add_pd(_mm256_mul_pd(re, si), _mm256_mul_pd(im, sr));
        re = r;
    }
    _mm256_storeu_pd(s.im, im);
    for (size_t c = 0; l < n; ++l, ++c) out[l] += s.im[c];
}

__attribute__((target("avx2"))) void addScaledAvx2(double* acc, const double* src, double sign,
                                                   size_t n) noexcept {
    const __m256d g = _mm256_set1_pd(sign);
    size_t l = 0;
    for (; l + 4 <= n; l += 4)
        _mm256_storeu_pd(acc + l, _mm256_add_pd(_mm256_loadu_pd(acc + l), _mm256_mul_pd(g, _mm256_loadu_pd(src + l))));
    for (; l < n; ++l) acc[l] += sign * src[l];
}

// First the largest magnitude (per lane, a greater value replaces the
// lane's best, so what is not a number never enters), then the first
// element that has it: the same index as the plain form's strict search.
__attribute__((target("avx2"))) size_t indexOfMaxMagnitudeAvx2(const double* first, const double* last) noexcept {
    const size_t n = static_cast<size_t>(last - first);
    const __m256d signBit = _mm256_set1_pd(-0.0);
    __m256d best = _mm256_set1_pd(-1.0);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_andnot_pd(signBit, _mm256_loadu_pd(first + i));
        best = _mm256_blendv_pd(best, v, _mm256_cmp_pd(v, best, _CMP_GT_OQ));
    }
    double lanes[4];
    _mm256_storeu_pd(lanes, best);
    double bestValue = lanes[0];
    for (int c = 1; c < 4; ++c)
        if (lanes[c] > bestValue) bestValue = lanes[c];
    for (; i < n; ++i) {
        const double v = std::fabs(first[i]);
        if (v > bestValue) bestValue = v;
    }
    if (bestValue < 0.0) return 0;
    const __m256d target = _mm256_set1_pd(bestValue);
    i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_andnot_pd(signBit, _mm256_loadu_pd(first + i));
        const int mask = _mm256_movemask_pd(_mm256_cmp_pd(v, target, _CMP_EQ_OQ));
        if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
    for (; i < n; ++i)
        if (std::fabs(first[i]) == bestValue) return i;
    return 0;
}

}  // namespace qndl::modal::detail
