// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/voice_output_mix.h"

#include "synth/voice/oscillator_bank.h"
#include "synth/voice/voice_output_shaper.h"

#include <array>
#include <atomic>
#include <emmintrin.h>
#include <utility>

namespace qndl {
namespace {

using V4 = float __attribute__((vector_size(16)));
using I4 = int __attribute__((vector_size(16)));

// Each value of kForm gives its own function, with the six flags below fixed at compile time, so
// the per-sample loop doesn't test which steps are on. The returned bool tells whether any lane of
// the block was flagged by the bound check.
template <unsigned kForm>
bool pass4(const VoiceOutputMix& v, const VoiceOutputRamps& r, float* main, float* second, float* mix, unsigned n,
           float bound, float& lastSecond) noexcept {
    // Bits 0 to 5 of kForm become the six flags in order; kForm 5 (1 + 4), for instance, sets the
    // first and third. mixForm must pack its bits in this same order, since its result picks the
    // table entry.
    const I4 loud = voice_mix_kernels::mixLanes<V4, I4, (kForm & 1u) != 0, (kForm & 2u) != 0, (kForm & 4u) != 0,
                                                (kForm & 8u) != 0,
                                                (kForm & 16u) != 0, (kForm & 32u) != 0>(v, r, main, second, mix, n, bound, lastSecond);
    // The cast only relabels the integer mask as floats. movemask then collects the four lanes'
    // top bits, so a mask set in lane 2 alone gives 4, and one loud lane is enough to return true.
    return _mm_movemask_ps(reinterpret_cast<__m128>(loud)) != 0;
}

template <unsigned... kForms>
constexpr std::array<voice_mix_kernels::MixPass, sizeof...(kForms)> passes4(
    std::integer_sequence<unsigned, kForms...>) {
    return {pass4<kForms>...};
}

// Entry k is pass4<k>, because the sequence runs upward from 0. A form number therefore serves
// directly as an index, and must stay below kMixForms.
constexpr auto kPasses4 = passes4(std::make_integer_sequence<unsigned, voice_mix_kernels::kMixForms>());

template <unsigned kForm>
bool sendPass4(const VoiceOutputMix& v, const VoiceOutputRamps& r, float* main, float* second,
               const VoiceSends& sends, unsigned n, float bound, float& lastSecond) noexcept {
    // Here kForm is handed on whole instead of being split into flags; its bits are read inside
    // sendLanes and must agree with sendForm.
    const I4 loud = voice_mix_kernels::sendLanes<V4, I4, kForm>(v, r, main, second, sends, n, bound, lastSecond);
    return _mm_movemask_ps(reinterpret_cast<__m128>(loud)) != 0;
}

template <unsigned... kForms>
constexpr std::array<voice_mix_kernels::SendPass, sizeof...(kForms)> sendPasses4(
    std::integer_sequence<unsigned, kForms...>) {
    return {sendPass4<kForms>...};
}

constexpr auto kSendPasses4 =
    sendPasses4(std::make_integer_sequence<unsigned, voice_mix_kernels::kSendForms>());

// The passes for blocks of whole groups of eight, once preparePasses has
// asked the processor: the AVX2 passes where it has them. Before, the SSE
// passes, which give the same bytes.
std::atomic<const voice_mix_kernels::MixPass*> gWidePasses{nullptr};
// Null until preparePasses has run, which readers take as a cue to use the SSE table.
std::atomic<const voice_mix_kernels::SendPass*> gWideSendPasses{nullptr};

// The passes for a block of n samples.
inline const voice_mix_kernels::MixPass* passesFor(unsigned n) noexcept {
    const voice_mix_kernels::MixPass* wide = gWidePasses.load(std::memory_order_relaxed);
    // A block of 64 may go wide, while one of 20 takes five groups of four. The choice is made per
    // block, so a voice can change tables between blocks; that relies on both giving the same
    // bytes.
    return n % 8 == 0 && wide != nullptr ? wide : kPasses4.data();
}

// The sending passes for a block of n samples.
inline const voice_mix_kernels::SendPass* sendPassesFor(unsigned n) noexcept {
    const voice_mix_kernels::SendPass* wide = gWideSendPasses.load(std::memory_order_relaxed);
    return n % 8 == 0 && wide != nullptr ? wide : kSendPasses4.data();
}

}  // namespace

namespace voice_mix_kernels {

void shapeSse(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n) noexcept {
    shapeRun<V4, I4>(v, main, second, mix, n);
}

bool gainAndShapeSse(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                     float bound) noexcept {
    float last;
    // Form 0 leaves all six flags off, and the default ramps carry no addition and no squares
    // pointer. The second's last sample is written to a local and dropped.
    return kPasses4[0](v, VoiceOutputRamps{}, main, second, mix, n, bound, last);
}

bool gainAndShapeSilentSse(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                           float bound) noexcept {
    float last;
    // Form 1 sets only the lowest flag, the one for a silent second.
    return kPasses4[1](v, VoiceOutputRamps{}, main, second, mix, n, bound, last);
}

bool rampGainAndShapeSse(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n, float bound,
                         const VoiceOutputRamps& ramps, bool silentSecond, float& lastSecond) noexcept {
    // The form and the values must come from the same ramps: the form selects the compiled steps,
    // and the ramps then supply their gains.
    return kPasses4[mixForm(ramps, silentSecond)](v, ramps, main, second, mix, n, bound, lastSecond);
}

bool rampGainShapeAndSendSse(const VoiceOutputMix& v, float* main, float* second, const VoiceSends& sends,
                             unsigned n, float bound, const VoiceOutputRamps& ramps, float& lastSecond) noexcept {
    return kSendPasses4[sendForm(ramps, sends)](v, ramps, main, second, sends, n, bound, lastSecond);
}

// The two pointers are stored separately, so a render in between may find only one of them set.
// Either state works, as each reader falls back on its own.
void preparePasses() noexcept {
    const bool wide = bankAvx2Available();
    gWidePasses.store(wide ? passesAvx2() : kPasses4.data(), std::memory_order_relaxed);
    gWideSendPasses.store(wide ? sendPassesAvx2() : kSendPasses4.data(), std::memory_order_relaxed);
}

SendPass plainSendPass(unsigned n, bool body) noexcept {
    return sendPassesFor(n)[sendFormOf(false, false, false, body)];
}

// n must be a multiple of 4, or the last group would touch samples past the end. ramp.on is not
// tested in this function.
void applyRamp(float* x, unsigned n, const VoiceRamp& ramp) noexcept {
    RampLanes<V4, I4> gains(ramp);
    // With gain 1 and step 0.5 the first group is scaled by 1, 0.5, 0.25 and 0.125, and the next
    // starts at 0.0625.
    for (unsigned i = 0; i < n; i += 4) {
        store(x + i, load<V4>(x + i) * gains.gains);
        gains.next();
    }
}

}  // namespace voice_mix_kernels

void VoiceOutputMix::shape(float* main, float* second, float* mix, unsigned n) const noexcept {
    // Asks about the processor on each call, so this doesn't depend on preparePasses, and n isn't
    // tested for a multiple of 8 before the AVX2 form is taken.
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
    // The ramped passes' form without ramps over a silent second: the same
    // bytes as the unramped kernels, without their split of the block.
    static constexpr VoiceOutputRamps kNone{};
    // Required by the pass's signature; the caller gets no last sample from this form.
    float last;
    return passesFor(n)[voice_mix_kernels::mixForm(kNone, true)](*this, kNone, main, second, mix, n, bound, last);
}

bool VoiceOutputMix::rampGainAndShape(float* main, float* second, float* mix, unsigned n, float bound,
                                      const VoiceOutputRamps& ramps, bool silentSecond,
                                      float& lastSecond) const noexcept {
    return passesFor(n)[voice_mix_kernels::mixForm(ramps, silentSecond)](*this, ramps, main, second, mix, n, bound,
                                                                         lastSecond);
}

bool VoiceOutputMix::rampGainShapeAndSend(float* main, float* second, const VoiceSends& sends, unsigned n,
                                          float bound, const VoiceOutputRamps& ramps,
                                          float& lastSecond) const noexcept {
    return sendPassesFor(n)[voice_mix_kernels::sendForm(ramps, sends)](*this, ramps, main, second, sends, n, bound,
                                                                       lastSecond);
}

}  // namespace qndl
