// SPDX-License-Identifier: GPL-3.0-or-later
// The AVX2 forms of the busiest span kernels, eight samples at a time. Only
// this file's functions carry the AVX2 target; vector_ops.cpp calls them
// after the processor check. Each does per sample the SSE form's multiply
// and add, unfused, so both give the same result bit for bit.
#include "dsp/vector_ops.h"

#include "dsp/delay_kernel_steps.h"

#include <immintrin.h>

#define QNDL_VECTOR_OPS_AVX2
#include "dsp/vector_ops_steps.h"

#include "bas/cpu_info.h"

// The kernels' vectors stay inside this file's inlined runs; no call
// takes them by value across the ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qndl::vops::detail {

// Decides once whether the processor has AVX2, then supplies kernels that mix, scale and filter
// float spans. A span is cut into blocks of eight, read and written at unaligned addresses, and a
// scalar or four-lane tail handles what is left, so a span shorter than eight skips the wide loop.
// Optional inputs are turned into template arguments before the loop starts, which keeps tests out
// of it. The kernels keep no state between calls and do not check the processor themselves, so a
// caller has to consult the flag first.
bool avx2Available() noexcept {
    // Read without allocating: the first caller may be the audio thread.
    static const bool available = (cpuFeaturesNow() & kCpuAvx2) != 0;
    return available;
}

// Stored at start-up so that callers read a plain constant; extern is needed because a const at
// namespace scope would otherwise be visible in this file alone.
extern const bool kWideKernels = avx2Available();

__attribute__((target("avx2"))) void addScaledAvx2(float* dst, const float* src, float g, size_t n) noexcept {
    const __m256 gv = _mm256_set1_ps(g);
    size_t i = 0;
    // Testing i + 8 <= n keeps each load and store inside the span: n = 19 runs blocks at 0 and 8,
    // then leaves samples 16 to 18 to the scalar loop.
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(dst + i, _mm256_add_ps(_mm256_loadu_ps(dst + i), _mm256_mul_ps(gv, _mm256_loadu_ps(src + i))));
    for (; i < n; ++i) dst[i] += g * src[i];
}

// Writes what addScaledAvx2 would leave in a zeroed dst, without reading dst, so its old content
// does not matter.
__attribute__((target("avx2"))) void scaledOntoZeroAvx2(float* dst, const float* src, float g, size_t n) noexcept {
    const __m256 gv = _mm256_set1_ps(g), zero = _mm256_setzero_ps();
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(dst + i, _mm256_add_ps(zero, _mm256_mul_ps(gv, _mm256_loadu_ps(src + i))));
    // The added zero is not redundant: with g = -1 and src[i] = 0 the product is -0, and 0 + -0
    // gives +0, as accumulating onto a cleared buffer would.
    for (; i < n; ++i) dst[i] = 0.0f + g * src[i];
}

// Each block is loaded in full before it is stored, so dst may be a or b itself.
__attribute__((target("avx2"))) void scaledSumAvx2(float* dst, const float* a, const float* b, float g,
                                                   size_t n) noexcept {
    const __m256 gv = _mm256_set1_ps(g);
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(dst + i, _mm256_add_ps(_mm256_loadu_ps(a + i), _mm256_mul_ps(gv, _mm256_loadu_ps(b + i))));
    for (; i < n; ++i) dst[i] = a[i] + g * b[i];
}

__attribute__((target("avx2"))) void addSumScaledAvx2(float* dst, const float* a, const float* b, float g,
                                                      size_t n) noexcept {
    const __m256 gv = _mm256_set1_ps(g);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // dst + a comes first because float addition depends on grouping: with dst = 1e8, a = -1e8
        // and g * b = 1 this order gives 1, while adding a and g * b first rounds the 1 away and
        // gives 0. The scalar tail keeps the same grouping.
        const __m256 sum = _mm256_add_ps(_mm256_loadu_ps(dst + i), _mm256_loadu_ps(a + i));
        _mm256_storeu_ps(dst + i, _mm256_add_ps(sum, _mm256_mul_ps(gv, _mm256_loadu_ps(b + i))));
    }
    for (; i < n; ++i) {
        const float sum = dst[i] + a[i];
        dst[i] = sum + g * b[i];
    }
}

__attribute__((target("avx2"))) void addScaledPairAvx2(float* dstA, float gA, float* dstB, float gB,
                                                       const float* src, size_t n) noexcept {
    const __m256 ga = _mm256_set1_ps(gA), gb = _mm256_set1_ps(gB);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // One load of src serves both destinations. The tail reads src[i] again after writing
        // dstA[i], so src must not overlap dstA or the two loops would disagree.
        const __m256 s = _mm256_loadu_ps(src + i);
        _mm256_storeu_ps(dstA + i, _mm256_add_ps(_mm256_loadu_ps(dstA + i), _mm256_mul_ps(ga, s)));
        _mm256_storeu_ps(dstB + i, _mm256_add_ps(_mm256_loadu_ps(dstB + i), _mm256_mul_ps(gb, s)));
    }
    for (; i < n; ++i) {
        dstA[i] += gA * src[i];
        dstB[i] += gB * src[i];
    }
}

namespace {
using V8 = float __attribute__((vector_size(32)));
using I8 = int __attribute__((vector_size(32)));
}  // namespace

__attribute__((target("avx2"))) void addScaledPairsAvx2(float* dstA, float gA, float* dstB, float gB, const float* a,
                                                        float* dstC, float gC, float* dstD, float gD, const float* c,
                                                        size_t n) noexcept {
    // A null dstD selects the three-destination form, where c feeds dstC alone and gD has no
    // effect. Testing here, once per call, keeps the branch out of the sample loop.
    if (dstD)
        addScaledPairsRun<V8, true>(dstA, gA, dstB, gB, a, dstC, gC, dstD, gD, c, n);
    else
        addScaledPairsRun<V8, false>(dstA, gA, dstB, gB, a, dstC, gC, dstD, gD, c, n);
}

// Multiplies the whole span whatever the answer, and returns true if a product in the first n was
// below floor or not a number. The tail works in whole groups of four, so both arrays need room up
// to the next multiple of four: n = 10 reads and writes up to index 11. An empty span returns
// false.
__attribute__((target("avx2"))) bool multiplyAnyBelowAvx2(float* dst, const float* src, float floor,
                                                          size_t n) noexcept {
    __m128 groups;
    const I8 low = multiplyAnyBelowRun<V8, I8>(dst, src, floor, n, groups);
    // A low lane has all its bits set, so its sign bit is enough; movemask gathers the eight wide
    // lanes and the four tail lanes into integers, and one set bit in either makes the result
    // true.
    return (_mm256_movemask_ps(reinterpret_cast<__m256>(low)) | _mm_movemask_ps(groups)) != 0;
}

namespace {

template <bool kFeedback, bool kModulated>
__attribute__((target("avx2"))) void combTapSumAvx2Of(float* y, float* sum, const float* in, const float* fb,
                                                      float echo, const float* m, float gain, size_t n) noexcept {
    const __m256 ev = _mm256_set1_ps(echo), gv = _mm256_set1_ps(gain);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 v = _mm256_loadu_ps(in + i);
        // Eight feedback values are read before this block's y is written, so fb must not rely on
        // y samples from the same block.
        if constexpr (kFeedback) v = _mm256_add_ps(v, _mm256_mul_ps(ev, _mm256_loadu_ps(fb + i)));
        if constexpr (kModulated) v = _mm256_mul_ps(v, _mm256_loadu_ps(m + i));
        // y takes the value before gain, so gain changes only what reaches sum.
        _mm256_storeu_ps(y + i, v);
        _mm256_storeu_ps(sum + i, _mm256_add_ps(_mm256_loadu_ps(sum + i), _mm256_mul_ps(gv, v)));
    }
    for (; i < n; ++i) detail::combTapSumStep<kFeedback, kModulated>(y, sum, in, fb, echo, m, gain, i);
}

// Computes pd + negGain * p, and with kLast also adds gain * td. The sign is already in negGain,
// so each step stays an addition.
template <bool kLast>
__attribute__((target("avx2"))) void allpassStageAvx2Of(float* t, const float* pd, const float* p, float negGain,
                                                        const float* td, float gain, size_t n) noexcept {
    const __m256 nv = _mm256_set1_ps(negGain), gv = _mm256_set1_ps(gain);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 v = _mm256_add_ps(_mm256_loadu_ps(pd + i), _mm256_mul_ps(nv, _mm256_loadu_ps(p + i)));
        if constexpr (kLast) v = _mm256_add_ps(v, _mm256_mul_ps(gv, _mm256_loadu_ps(td + i)));
        _mm256_storeu_ps(t + i, v);
    }
    for (; i < n; ++i) detail::allpassStageStep<kLast>(t, pd, p, negGain, td, gain, i);
}

}  // namespace

__attribute__((target("avx2"))) void combTapSumAvx2(float* y, float* sum, const float* in, const float* fb,
                                                    float echo, const float* m, float gain, size_t n) noexcept {
    // The two tags carry their answers in their types, so decltype can turn run-time pointers into
    // template arguments; their values are not used.
    detail::withCombTapForm(fb, m, [&](auto feedback, auto modulated) {
        combTapSumAvx2Of<decltype(feedback)::value, decltype(modulated)::value>(y, sum, in, fb, echo, m, gain, n);
    });
}

__attribute__((target("avx2"))) void allpassStageAvx2(float* t, const float* pd, const float* p, float negGain,
                                                      const float* td, float gain, size_t n) noexcept {
    if (td)
        allpassStageAvx2Of<true>(t, pd, p, negGain, td, gain, n);
    else
        allpassStageAvx2Of<false>(t, pd, p, negGain, td, gain, n);
}

__attribute__((target("avx2"))) void addScaledSourcesAvx2(float* dst, const float* const* src, const float* g,
                                                          size_t count, size_t n) noexcept {
    // 32 samples a pass over the sources (four sums in registers), then 8.
    size_t i = 0;
    // Keeping dst in registers across the sources means one load and one store per block instead
    // of one per source. n = 45 takes one block of 32, one of 8 and five single samples.
    for (; i + 32 <= n; i += 32) {
        __m256 v0 = _mm256_loadu_ps(dst + i), v1 = _mm256_loadu_ps(dst + i + 8);
        __m256 v2 = _mm256_loadu_ps(dst + i + 16), v3 = _mm256_loadu_ps(dst + i + 24);
        // Sources are added in index order here and in both shorter loops, so a sample's rounding
        // does not depend on which loop handles it.
        for (size_t k = 0; k < count; ++k) {
            const __m256 gv = _mm256_set1_ps(g[k]);
            const float* s = src[k] + i;
            v0 = _mm256_add_ps(v0, _mm256_mul_ps(gv, _mm256_loadu_ps(s)));
            v1 = _mm256_add_ps(v1, _mm256_mul_ps(gv, _mm256_loadu_ps(s + 8)));
            v2 = _mm256_add_ps(v2, _mm256_mul_ps(gv, _mm256_loadu_ps(s + 16)));
            v3 = _mm256_add_ps(v3, _mm256_mul_ps(gv, _mm256_loadu_ps(s + 24)));
        }
        _mm256_storeu_ps(dst + i, v0);
        _mm256_storeu_ps(dst + i + 8, v1);
        _mm256_storeu_ps(dst + i + 16, v2);
        _mm256_storeu_ps(dst + i + 24, v3);
    }
    for (; i + 8 <= n; i += 8) {
        __m256 v = _mm256_loadu_ps(dst + i);
        for (size_t k = 0; k < count; ++k)
            v = _mm256_add_ps(v, _mm256_mul_ps(_mm256_set1_ps(g[k]), _mm256_loadu_ps(src[k] + i)));
        _mm256_storeu_ps(dst + i, v);
    }
    for (; i < n; ++i) {
        float v = dst[i];
        for (size_t k = 0; k < count; ++k) v = v + g[k] * src[k][i];
        dst[i] = v;
    }
}

}  // namespace qndl::vops::detail
