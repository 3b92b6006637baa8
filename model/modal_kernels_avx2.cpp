// SPDX-License-Identifier: GPL-3.0-or-later
// AVX2 forms of the modal solver's inner loops, four doubles at a time.
// Only these functions carry the AVX2 target; modal_kernels.cpp calls them
// after the processor check. Multiplies and adds stay unfused.
#include "model/modal_kernels.h"

#include <cmath>
#include <immintrin.h>

namespace qndl::modal::detail {

namespace {

// Rows sines at once, their four chains in the four lanes of one register
// each: lane c does what chain c of the plain form does, operation for
// operation. out[l] is 0 (first) or what it held, then each sine added in
// order, as the plain form's passes add them.
template <size_t Rows, bool First>
__attribute__((target("avx2"))) void sumSinesPass(double* out, size_t n, const DecayingSine* sines) noexcept {
    __m256d re[Rows], im[Rows], sr[Rows], si[Rows];
    for (size_t k = 0; k < Rows; ++k) {
        const SineChains s = startSineChains(sines[k]);
        re[k] = _mm256_loadu_pd(s.re);
        im[k] = _mm256_loadu_pd(s.im);
        sr[k] = _mm256_set1_pd(s.stepRe);
        si[k] = _mm256_set1_pd(s.stepIm);
    }
    size_t l = 0;
    for (; l + 4 <= n; l += 4) {
        __m256d acc = First ? _mm256_setzero_pd() : _mm256_loadu_pd(out + l);
        for (size_t k = 0; k < Rows; ++k) {
            acc = _mm256_add_pd(acc, im[k]);
            const __m256d r = _mm256_sub_pd(_mm256_mul_pd(re[k], sr[k]), _mm256_mul_pd(im[k], si[k]));
            im[k] = _mm256_add_pd(_mm256_mul_pd(re[k], si[k]), _mm256_mul_pd(im[k], sr[k]));
            re[k] = r;
        }
        _mm256_storeu_pd(out + l, acc);
    }
    if (l == n) return;
    double tail[Rows][4];
    for (size_t k = 0; k < Rows; ++k) _mm256_storeu_pd(tail[k], im[k]);
    for (size_t c = 0; l < n; ++l, ++c) {
        double v = First ? 0.0 : out[l];
        for (size_t k = 0; k < Rows; ++k) v += tail[k][c];
        out[l] = v;
    }
}

}  // namespace

__attribute__((target("avx2"))) void sumDecayingSinesAvx2(double* out, size_t n, const DecayingSine* sines,
                                                          size_t count) noexcept {
    if (count == 0) {
        for (size_t l = 0; l < n; ++l) out[l] = 0.0;
        return;
    }
    bool first = true;
    for (size_t k = 0; k < count; first = false) {
        const size_t rows = count - k >= 4 ? 4 : count - k;
        const DecayingSine* group = sines + k;
        switch (rows * 2 + (first ? 1 : 0)) {
            case 2: sumSinesPass<1, false>(out, n, group); break;
            case 3: sumSinesPass<1, true>(out, n, group); break;
            case 4: sumSinesPass<2, false>(out, n, group); break;
            case 5: sumSinesPass<2, true>(out, n, group); break;
            case 6: sumSinesPass<3, false>(out, n, group); break;
            case 7: sumSinesPass<3, true>(out, n, group); break;
            case 8: sumSinesPass<4, false>(out, n, group); break;
            default: sumSinesPass<4, true>(out, n, group); break;
        }
        k += rows;
    }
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
