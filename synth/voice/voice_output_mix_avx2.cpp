// SPDX-License-Identifier: GPL-3.0-or-later
// The AVX2 forms of the voice's output mix, eight samples at a time with a
// last group of four in SSE where the unramped passes are given one. Only
// this file's functions carry the AVX2 target; voice_output_mix.cpp calls
// them after the processor check. Every lane does the SSE form's multiplies
// and adds, unfused and in its order, so both forms give the same bytes.
#include "synth/voice/voice_output_mix.h"

#include <array>
#include <cstring>
#include <immintrin.h>
#include <utility>

// Clang wants the AVX2 target on the shared lane kernels themselves before
// it lets them take and give eight-lane vectors; their other users see
// them without it (they are always inlined, so no copy of theirs is kept).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#endif
#include "synth/voice/voice_output_shaper.h"
#if defined(__clang__)
#pragma clang attribute pop
#endif

#define QNDL_AVX2 __attribute__((target("avx2")))

// The passes' vectors stay inside this file's inlined kernels (see
// voice_output_shaper.h); no call takes them by value across the ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qndl::voice_mix_kernels {
namespace {

using V8 = float __attribute__((vector_size(32)));
using I8 = int __attribute__((vector_size(32)));

template <unsigned kForm>
QNDL_AVX2 bool pass8(const VoiceOutputMix& v, const VoiceOutputRamps& r, float* main, float* second, float* mix,
                     unsigned n, float bound, float& lastSecond) noexcept {
    const I8 loud = mixLanes<V8, I8, (kForm & 1u) != 0, (kForm & 2u) != 0, (kForm & 4u) != 0, (kForm & 8u) != 0,
                             (kForm & 16u) != 0, (kForm & 32u) != 0>(
        v, r, main, second, mix, n, bound, lastSecond);
    return _mm256_movemask_ps(reinterpret_cast<__m256>(loud)) != 0;
}

template <unsigned... kForms>
constexpr std::array<MixPass, sizeof...(kForms)> passes8(std::integer_sequence<unsigned, kForms...>) {
    return {pass8<kForms>...};
}

constexpr auto kPasses8 = passes8(std::make_integer_sequence<unsigned, kMixForms>());

template <unsigned kForm>
QNDL_AVX2 bool sendPass8(const VoiceOutputMix& v, const VoiceOutputRamps& r, float* main, float* second,
                         const VoiceSends& sends, unsigned n, float bound, float& lastSecond) noexcept {
    const I8 loud = sendLanes<V8, I8, kForm>(v, r, main, second, sends, n, bound, lastSecond);
    return _mm256_movemask_ps(reinterpret_cast<__m256>(loud)) != 0;
}

template <unsigned... kForms>
constexpr std::array<SendPass, sizeof...(kForms)> sendPasses8(std::integer_sequence<unsigned, kForms...>) {
    return {sendPass8<kForms>...};
}

constexpr auto kSendPasses8 = sendPasses8(std::make_integer_sequence<unsigned, kSendForms>());

// An unramped pass over the whole groups of eight, the rest in SSE.
bool unramped(bool silent, const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
              float bound) noexcept {
    const unsigned wide = n & ~7u;
    float last;
    const bool loud = kPasses8[silent ? 1 : 0](v, VoiceOutputRamps{}, main, second, mix, wide, bound, last);
    bool tailLoud = false;
    if (wide < n)
        tailLoud = (silent ? gainAndShapeSilentSse : gainAndShapeSse)(v, main + wide, second + wide, mix + wide,
                                                                      n - wide, bound);
    return loud || tailLoud;
}

}  // namespace

const MixPass* passesAvx2() noexcept { return kPasses8.data(); }
const SendPass* sendPassesAvx2() noexcept { return kSendPasses8.data(); }

QNDL_AVX2 void shapeAvx2(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n) noexcept {
    const unsigned wide = n & ~7u;
    shapeRun<V8, I8>(v, main, second, mix, wide);
    if (wide < n) shapeSse(v, main + wide, second + wide, mix + wide, n - wide);
}

bool gainAndShapeAvx2(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                      float bound) noexcept {
    return unramped(false, v, main, second, mix, n, bound);
}

bool gainAndShapeSilentAvx2(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                            float bound) noexcept {
    return unramped(true, v, main, second, mix, n, bound);
}

bool rampGainAndShapeAvx2(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n, float bound,
                          const VoiceOutputRamps& ramps, bool silentSecond, float& lastSecond) noexcept {
    return kPasses8[mixForm(ramps, silentSecond)](v, ramps, main, second, mix, n, bound, lastSecond);
}

}  // namespace qndl::voice_mix_kernels
