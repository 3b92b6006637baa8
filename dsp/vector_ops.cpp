// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/vector_ops.h"

#include "dsp/delay_kernel_steps.h"
#include "dsp/vector_ops_steps.h"

#include <xmmintrin.h>
#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace qndl::vops {

// Implements the float span kernels in their four-wide SSE form, each with a vector loop over
// whole groups and a scalar tail for the last one to three samples. The tail repeats the loop's
// operations in the same order, so a sample's result does not depend on which of the two handles
// it. The kernels keep no state between calls; those with optional inputs choose a template
// variant once, before the loop, so the null test is not repeated per sample.
void add(float* dst, const float* src, size_t n) noexcept {
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(dst + i, _mm_add_ps(_mm_loadu_ps(dst + i), _mm_loadu_ps(src + i)));
    for (; i < n; ++i) dst[i] += src[i];
}

// Also serves spans of one buffer where dst lies fewer than eight floats ahead of src. At a
// distance of four, the second group reads the four values the first has just stored; an
// eight-wide load would fetch them before they were written.
void detail::addScaledSse(float* dst, const float* src, float g, size_t n) noexcept {
    const __m128 gv = _mm_set1_ps(g);
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(dst + i,
                      _mm_add_ps(_mm_loadu_ps(dst + i), _mm_mul_ps(gv, _mm_loadu_ps(src + i))));
    for (; i < n; ++i) dst[i] += g * src[i];
}

void detail::scaledOntoZeroSse(float* dst, const float* src, float g, size_t n) noexcept {
    const __m128 gv = _mm_set1_ps(g), zero = _mm_setzero_ps();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(dst + i, _mm_add_ps(zero, _mm_mul_ps(gv, _mm_loadu_ps(src + i))));
    // Adding 0.0f looks redundant but turns a product of -0 into +0, as the vector loop does.
    for (; i < n; ++i) dst[i] = 0.0f + g * src[i];
}

void detail::scaledSumSse(float* dst, const float* a, const float* b, float g, size_t n) noexcept {
    const __m128 gv = _mm_set1_ps(g);
    size_t i = 0;
    // Each group of a is loaded before dst is stored, so dst may be the same span as a.
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(dst + i, _mm_add_ps(_mm_loadu_ps(a + i), _mm_mul_ps(gv, _mm_loadu_ps(b + i))));
    for (; i < n; ++i) dst[i] = a[i] + g * b[i];
}

void detail::addSumScaledSse(float* dst, const float* a, const float* b, float g, size_t n) noexcept {
    const __m128 gv = _mm_set1_ps(g);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // dst + a must be summed first, since float rounding depends on the order. With dst = 1e8,
        // a = -1e8 and g b = 1 this gives 1; adding a and g b first would lose the 1 and give 0.
        const __m128 sum = _mm_add_ps(_mm_loadu_ps(dst + i), _mm_loadu_ps(a + i));
        _mm_storeu_ps(dst + i, _mm_add_ps(sum, _mm_mul_ps(gv, _mm_loadu_ps(b + i))));
    }
    for (; i < n; ++i) {
        const float sum = dst[i] + a[i];
        dst[i] = sum + g * b[i];
    }
}

void detail::addScaledPairSse(float* dstA, float gA, float* dstB, float gB, const float* src, size_t n) noexcept {
    const __m128 ga = _mm_set1_ps(gA), gb = _mm_set1_ps(gB);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // One load of src feeds both outputs, which is the saving over two separate scaled adds.
        const __m128 s = _mm_loadu_ps(src + i);
        _mm_storeu_ps(dstA + i, _mm_add_ps(_mm_loadu_ps(dstA + i), _mm_mul_ps(ga, s)));
        _mm_storeu_ps(dstB + i, _mm_add_ps(_mm_loadu_ps(dstB + i), _mm_mul_ps(gb, s)));
    }
    for (; i < n; ++i) {
        dstA[i] += gA * src[i];
        dstB[i] += gB * src[i];
    }
}

namespace {
using V4 = float __attribute__((vector_size(16)));
using I4 = int __attribute__((vector_size(16)));
}  // namespace

void detail::addScaledPairsSse(float* dstA, float gA, float* dstB, float gB, const float* a, float* dstC, float gC,
                               float* dstD, float gD, const float* c, size_t n) noexcept {
    // A null dstD selects the variant without the fourth add.
    if (dstD)
        addScaledPairsRun<V4, true>(dstA, gA, dstB, gB, a, dstC, gC, dstD, gD, c, n);
    else
        addScaledPairsRun<V4, false>(dstA, gA, dstB, gB, a, dstC, gC, dstD, gD, c, n);
}

bool detail::multiplyAnyBelowSse(float* dst, const float* src, float floor, size_t n) noexcept {
    __m128 groups;
    const I4 low = multiplyAnyBelowRun<V4, I4>(dst, src, floor, n, groups);
    // The run reports through two four-lane masks, its return value and `groups`. movemask
    // collects the top bit of each lane, so one set lane in either makes the result true.
    return (_mm_movemask_ps(reinterpret_cast<__m128>(low)) | _mm_movemask_ps(groups)) != 0;
}

namespace {

template <bool kFeedback, bool kModulated>
void combTapSumSseOf(float* y, float* sum, const float* in, const float* fb, float echo, const float* m, float gain,
                     size_t n) noexcept {
    const __m128 ev = _mm_set1_ps(echo), gv = _mm_set1_ps(gain);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128 v = _mm_loadu_ps(in + i);
        // Feedback is added before the modulation, so m scales both the input and the echo. With
        // in = 1, echo = 0.5, fb = 2, m = 0.5 and gain = 2, v becomes 2, then 1; y gets 1 and sum
        // grows by 2.
        if constexpr (kFeedback) v = _mm_add_ps(v, _mm_mul_ps(ev, _mm_loadu_ps(fb + i)));
        if constexpr (kModulated) v = _mm_mul_ps(v, _mm_loadu_ps(m + i));
        _mm_storeu_ps(y + i, v);
        _mm_storeu_ps(sum + i, _mm_add_ps(_mm_loadu_ps(sum + i), _mm_mul_ps(gv, v)));
    }
    for (; i < n; ++i) detail::combTapSumStep<kFeedback, kModulated>(y, sum, in, fb, echo, m, gain, i);
}

template <bool kLast>
void allpassStageSseOf(float* t, const float* pd, const float* p, float negGain, const float* td, float gain,
                       size_t n) noexcept {
    const __m128 nv = _mm_set1_ps(negGain), gv = _mm_set1_ps(gain);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // The gain arrives already negated and is therefore added. With pd = 1, negGain = -0.5 and
        // p = 0.5 this gives 0.75; a last term of gain = 0.5 and td = 2 then makes it 1.75.
        __m128 v = _mm_add_ps(_mm_loadu_ps(pd + i), _mm_mul_ps(nv, _mm_loadu_ps(p + i)));
        if constexpr (kLast) v = _mm_add_ps(v, _mm_mul_ps(gv, _mm_loadu_ps(td + i)));
        _mm_storeu_ps(t + i, v);
    }
    for (; i < n; ++i) detail::allpassStageStep<kLast>(t, pd, p, negGain, td, gain, i);
}

}  // namespace

void detail::combTapSumSse(float* y, float* sum, const float* in, const float* fb, float echo, const float* m,
                           float gain, size_t n) noexcept {
    // The lambda's two arguments carry the choice of form in their types, so it can be used as
    // template arguments and the loop holds no branch for a missing fb or m.
    detail::withCombTapForm(fb, m, [&](auto feedback, auto modulated) {
        combTapSumSseOf<decltype(feedback)::value, decltype(modulated)::value>(y, sum, in, fb, echo, m, gain, n);
    });
}

void detail::allpassStageSse(float* t, const float* pd, const float* p, float negGain, const float* td, float gain,
                             size_t n) noexcept {
    if (td)
        allpassStageSseOf<true>(t, pd, p, negGain, td, gain, n);
    else
        allpassStageSseOf<false>(t, pd, p, negGain, td, gain, n);
}

void detail::addScaledSourcesSse(float* dst, const float* const* src, const float* g, size_t count,
                                 size_t n) noexcept {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128 v = _mm_loadu_ps(dst + i);
        // The running sum stays in a register across all sources, so dst is loaded and stored once
        // per group. Sources are added in index order to round like successive scaled adds; a
        // count of 0 leaves dst as it was.
        for (size_t k = 0; k < count; ++k) v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(g[k]), _mm_loadu_ps(src[k] + i)));
        _mm_storeu_ps(dst + i, v);
    }
    for (; i < n; ++i) {
        float v = dst[i];
        for (size_t k = 0; k < count; ++k) v = v + g[k] * src[k][i];
        dst[i] = v;
    }
}

void addAlternatingFours(float* dst, float a, float b, size_t n) noexcept {
    const __m128 av = _mm_set1_ps(a), bv = _mm_set1_ps(b);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        _mm_storeu_ps(dst + i, _mm_add_ps(_mm_loadu_ps(dst + i), av));
        _mm_storeu_ps(dst + i + 4, _mm_add_ps(_mm_loadu_ps(dst + i + 4), bv));
    }
    // The index i still counts from the start of the span, so the pattern carries on: with n = 14,
    // samples 8-11 get a and 12-13 get b.
    for (; i < n; ++i) dst[i] += (i / 4) % 2 == 0 ? a : b;
}

void scale(float* dst, float g, size_t n) noexcept {
    const __m128 gv = _mm_set1_ps(g);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(dst + i, _mm_mul_ps(gv, _mm_loadu_ps(dst + i)));
    for (; i < n; ++i) dst[i] *= g;
}

void multiply(float* dst, const float* src, size_t n) noexcept {
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(dst + i, _mm_mul_ps(_mm_loadu_ps(dst + i), _mm_loadu_ps(src + i)));
    for (; i < n; ++i) dst[i] *= src[i];
}

double sumOfSquares(const float* src, size_t n) noexcept {
    // Four double lanes (two registers) keep long sums accurate.
    __m128d lo = _mm_setzero_pd(), hi = _mm_setzero_pd();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(src + i);
        const __m128d a = _mm_cvtps_pd(v);
        // The conversion to double takes only the lower two floats, so the upper two are moved
        // down first.
        const __m128d b = _mm_cvtps_pd(_mm_movehl_ps(v, v));
        lo = _mm_add_pd(lo, _mm_mul_pd(a, a));
        hi = _mm_add_pd(hi, _mm_mul_pd(b, b));
    }
    double lanes[2];
    // For {1, 2, 3, 4, 5} lo holds (1, 4) and hi (9, 16); they add to (10, 20), then 30, and the
    // tail brings the sum to 55.
    _mm_storeu_pd(lanes, _mm_add_pd(lo, hi));
    double sum = lanes[0] + lanes[1];
    // The cast comes before the product so that the square is formed in double, as in the vector
    // loop.
    for (; i < n; ++i) sum += static_cast<double>(src[i]) * src[i];
    return sum;
}

float maxAbs(const float* src, size_t n) noexcept {
    // A NaN anywhere makes the result NaN, so that range checks fail on it.
    const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 m = _mm_setzero_ps();
    __m128 nan = _mm_setzero_ps();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(src + i);
        // A NaN is the only value unordered with itself. It needs its own mask because _mm_max_ps
        // returns its second operand when either is NaN, so the next ordinary group would wipe the
        // NaN out of m.
        nan = _mm_or_ps(nan, _mm_cmpunord_ps(v, v));
        m = _mm_max_ps(m, _mm_and_ps(signMask, v));
    }
    float lanes[4];
    _mm_storeu_ps(lanes, m);
    // fmax passes over a NaN when the other operand is a number, so best alone cannot report one;
    // sawNan does. For {1, -3, 2, 0, NaN} best is 3 but the result is NaN.
    float best = std::fmax(std::fmax(lanes[0], lanes[1]), std::fmax(lanes[2], lanes[3]));
    bool sawNan = _mm_movemask_ps(nan) != 0;
    for (; i < n; ++i) {
        sawNan = sawNan || std::isnan(src[i]);
        best = std::fmax(best, std::fabs(src[i]));
    }
    return sawNan ? std::nanf("") : best;
}

}  // namespace qndl::vops
