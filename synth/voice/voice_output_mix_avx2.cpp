// SPDX-License-Identifier: GPL-3.0-or-later
// The AVX2 forms of the voice's output mix, eight samples at a time with a
// last group of four in SSE. Only this file's functions carry the AVX2
// target; voice_output_mix.cpp calls them after the processor check. Every
// lane does the SSE form's multiplies and adds, unfused and in its order,
// so both forms give the same bytes.
#include "synth/voice/voice_output_mix.h"

#include "synth/voice/voice_output_shaper.h"

#include <immintrin.h>

#define QNDL_AVX2 __attribute__((target("avx2")))

namespace qndl::voice_mix_kernels {
namespace {

struct Shaper8 {
    __m256 direct, reflected, a, b;

    QNDL_AVX2 explicit Shaper8(const VoiceOutputMix& v)
        : direct(_mm256_set1_ps(v.direct)), reflected(_mm256_set1_ps(1.0f - v.direct)),
          a(_mm256_set1_ps(v.shapeA)), b(_mm256_set1_ps(v.shapeB)) {}

    QNDL_AVX2 void run(float* main, float* second, float* mix, __m256 m, __m256 s) const noexcept {
        __m256 e, d, t;
        shapeLanes(direct, reflected, a, b, m, s, e, d, t);
        _mm256_storeu_ps(main, e);
        _mm256_storeu_ps(second, d);
        _mm256_storeu_ps(mix, t);
    }
};

}  // namespace

QNDL_AVX2 void shapeAvx2(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n) noexcept {
    const Shaper8 shaper(v);
    const unsigned wide = n & ~7u;
    for (unsigned i = 0; i < wide; i += 8)
        shaper.run(main + i, second + i, mix + i, _mm256_loadu_ps(main + i), _mm256_loadu_ps(second + i));
    if (wide < n) shapeSse(v, main + wide, second + wide, mix + wide, n - wide);
}

namespace {

template <bool kSilentSecond>
QNDL_AVX2 bool gainAndShapeLoop8(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                                 float bound) noexcept {
    const Shaper8 shaper(v);
    const __m256 gm = _mm256_set1_ps(v.mainGain), gs = _mm256_set1_ps(v.secondGain);
    const __m256 limit = _mm256_set1_ps(bound);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 silent = _mm256_mul_ps(_mm256_setzero_ps(), gs);
    // A silent second is the same in every lane: its check is made once.
    const unsigned wide = n & ~7u;
    __m256 loud = kSilentSecond && wide > 0
                      ? _mm256_cmp_ps(_mm256_and_ps(silent, magnitude), limit, _CMP_NLE_UQ)
                      : _mm256_setzero_ps();
    for (unsigned i = 0; i < wide; i += 8) {
        const __m256 m = _mm256_mul_ps(_mm256_loadu_ps(main + i), gm);
        const __m256 s = kSilentSecond ? silent : _mm256_mul_ps(_mm256_loadu_ps(second + i), gs);
        // Not within the bound, or not a number (unordered compares true).
        loud = _mm256_or_ps(loud, _mm256_cmp_ps(_mm256_and_ps(m, magnitude), limit, _CMP_NLE_UQ));
        if (!kSilentSecond)
            loud = _mm256_or_ps(loud, _mm256_cmp_ps(_mm256_and_ps(s, magnitude), limit, _CMP_NLE_UQ));
        shaper.run(main + i, second + i, mix + i, m, s);
    }
    bool tailLoud = false;
    if (wide < n)
        tailLoud = (kSilentSecond ? gainAndShapeSilentSse : gainAndShapeSse)(v, main + wide, second + wide,
                                                                            mix + wide, n - wide, bound);
    return _mm256_movemask_ps(loud) != 0 || tailLoud;
}

}  // namespace

QNDL_AVX2 bool gainAndShapeAvx2(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                                float bound) noexcept {
    return gainAndShapeLoop8<false>(v, main, second, mix, n, bound);
}

QNDL_AVX2 bool gainAndShapeSilentAvx2(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                                      float bound) noexcept {
    return gainAndShapeLoop8<true>(v, main, second, mix, n, bound);
}

}  // namespace qndl::voice_mix_kernels
