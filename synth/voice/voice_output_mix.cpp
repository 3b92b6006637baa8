// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/voice_output_mix.h"

#include "synth/voice/oscillator_bank.h"
#include "synth/voice/voice_output_shaper.h"

#include <emmintrin.h>

namespace qndl {
namespace {

struct Shaper {
    __m128 direct, reflected, a, b;

    explicit Shaper(const VoiceOutputMix& v)
        : direct(_mm_set1_ps(v.direct)), reflected(_mm_set1_ps(1.0f - v.direct)), a(_mm_set1_ps(v.shapeA)),
          b(_mm_set1_ps(v.shapeB)) {}

    void run(float* main, float* second, float* mix, __m128 m, __m128 s) const noexcept {
        __m128 e, d, t;
        voice_mix_kernels::shapeLanes(direct, reflected, a, b, m, s, e, d, t);
        _mm_storeu_ps(main, e);
        _mm_storeu_ps(second, d);
        _mm_storeu_ps(mix, t);
    }
};

// The fused pass; a silent second is taken as zeros times its gain, the
// lanes a zeroed second would give, without reading it.
template <bool kSilentSecond>
bool gainAndShapeLoop(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                      float bound) noexcept {
    const Shaper shaper(v);
    const __m128 gm = _mm_set1_ps(v.mainGain), gs = _mm_set1_ps(v.secondGain);
    const __m128 limit = _mm_set1_ps(bound);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 silent = _mm_mul_ps(_mm_setzero_ps(), gs);
    // A silent second is the same in every lane: its check is made once.
    __m128 loud = kSilentSecond && n > 0 ? _mm_cmpnle_ps(_mm_and_ps(silent, magnitude), limit) : _mm_setzero_ps();
    for (unsigned i = 0; i < n; i += 4) {
        const __m128 m = _mm_mul_ps(_mm_loadu_ps(main + i), gm);
        const __m128 s = kSilentSecond ? silent : _mm_mul_ps(_mm_loadu_ps(second + i), gs);
        // Not within the bound, or not a number.
        loud = _mm_or_ps(loud, _mm_cmpnle_ps(_mm_and_ps(m, magnitude), limit));
        if (!kSilentSecond) loud = _mm_or_ps(loud, _mm_cmpnle_ps(_mm_and_ps(s, magnitude), limit));
        shaper.run(main + i, second + i, mix + i, m, s);
    }
    return _mm_movemask_ps(loud) != 0;
}

}  // namespace

namespace voice_mix_kernels {

void shapeSse(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n) noexcept {
    const Shaper shaper(v);
    for (unsigned i = 0; i < n; i += 4)
        shaper.run(main + i, second + i, mix + i, _mm_loadu_ps(main + i), _mm_loadu_ps(second + i));
}

bool gainAndShapeSse(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                     float bound) noexcept {
    return gainAndShapeLoop<false>(v, main, second, mix, n, bound);
}

bool gainAndShapeSilentSse(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                           float bound) noexcept {
    return gainAndShapeLoop<true>(v, main, second, mix, n, bound);
}

}  // namespace voice_mix_kernels

void VoiceOutputMix::shape(float* main, float* second, float* mix, unsigned n) const noexcept {
    if (bankAvx2Available())
        voice_mix_kernels::shapeAvx2(*this, main, second, mix, n);
    else
        voice_mix_kernels::shapeSse(*this, main, second, mix, n);
}

bool VoiceOutputMix::gainAndShape(float* main, float* second, float* mix, unsigned n, float bound) const noexcept {
    if (bankAvx2Available()) return voice_mix_kernels::gainAndShapeAvx2(*this, main, second, mix, n, bound);
    return voice_mix_kernels::gainAndShapeSse(*this, main, second, mix, n, bound);
}

bool VoiceOutputMix::gainAndShapeSilentSecond(float* main, float* second, float* mix, unsigned n,
                                              float bound) const noexcept {
    if (bankAvx2Available()) return voice_mix_kernels::gainAndShapeSilentAvx2(*this, main, second, mix, n, bound);
    return voice_mix_kernels::gainAndShapeSilentSse(*this, main, second, mix, n, bound);
}

}  // namespace qndl
