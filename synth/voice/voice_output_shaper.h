// SPDX-License-Identifier: GPL-3.0-or-later
// The voice's output mix on vectors of samples, written once for both the
// SSE (four lanes) and the AVX2 (eight lanes) forms of voice_output_mix:
// `shapeLanes` bends one vector, `RampLanes` steps a gain ramp along the
// block and `mixLanes` runs the whole pass (ramps, gains, loudness check,
// shaping). Only the vector types' own operators are used, one multiply or
// add each, in the order the scalar stages take them. Nothing here carries
// a target of its own and all of it is always inlined, so it takes the
// caller's instructions.
// Threads: audio (no lock, no allocation); worker (the voice renders ahead)
#pragma once

#include "dsp/vector_ops_lanes.h"
#include "synth/voice/voice_output_mix.h"

#include <cstddef>

// Vectors pass by value between these always-inlined helpers, so no call
// ever takes the 32-byte vectors' ABI the compiler warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qndl::voice_mix_kernels {

// e = m + direct s, d = reflected s, t = e + d; each plus shape x x (shape
// a for e and d, b for t).
template <typename V>
[[gnu::always_inline]] inline void shapeLanes(const V& direct, const V& reflected, const V& a, const V& b,
                                              const V& m, const V& s, V& main, V& second, V& mix) noexcept {
    const V e = m + direct * s;
    const V d = reflected * s;
    const V t = e + d;
    main = e + a * e * e;
    second = d + a * d * d;
    mix = t + b * t * t;
}

// x in every lane, as it is (a negative zero stays one). I, the integer
// vector of V's size, is the lanes' index type of the callers.
template <typename V, typename I>
[[gnu::always_inline]] inline V splat(float x) noexcept {
    return vops::lanes::splat<V>(x);
}

using vops::lanes::load;
using vops::lanes::store;

// The shaping alone over n samples (a multiple of the lane count), the
// gains applied already.
template <typename V, typename I>
[[gnu::always_inline]] inline void shapeRun(const VoiceOutputMix& v, float* main, float* second, float* mix,
                                            unsigned n) noexcept {
    constexpr unsigned kLanes = sizeof(V) / sizeof(float);
    const V direct = splat<V, I>(v.direct), reflected = splat<V, I>(1.0f - v.direct);
    const V a = splat<V, I>(v.shapeA), b = splat<V, I>(v.shapeB);
    for (size_t i = 0; i < n; i += kLanes) {
        V e, d, t;
        shapeLanes(direct, reflected, a, b, load<V>(main + i), load<V>(second + i), e, d, t);
        store(main + i, e);
        store(second + i, d);
        store(mix + i, t);
    }
}

// The gains of a ramp, a vector of samples at a time: the first four lanes
// gain, gain step, gain step^2, gain step^2 step, and every further four
// the four before them times step^4 (so eight lanes hold two such groups
// and give the four-lane sequence's bytes). A gain below 1e-10 is taken as
// 0, a step below 1e-5 as 0.
template <typename V, typename I>
struct RampLanes {
    static constexpr unsigned kLanes = sizeof(V) / sizeof(float);
    V gains;
    V step4;
    V upper;  // 1 in the first four lanes, step^4 in the others

    [[gnu::always_inline]] explicit RampLanes(const VoiceRamp& r) noexcept {
        const float gain = r.gain < 1e-10f ? 0.0f : r.gain;
        const float step = r.step < 1e-5f ? 0.0f : r.step;
        const float s2 = step * step, s4 = s2 * s2;
        const float first[4] = {gain, gain * step, gain * s2, gain * s2 * step};
        step4 = splat<V, I>(s4);
        for (unsigned i = 0; i < kLanes; ++i) {
            gains[i] = first[i % 4];
            upper[i] = i < 4 ? 1.0f : s4;
        }
        if constexpr (kLanes == 8)
            for (unsigned i = 4; i < 8; ++i) gains[i] = gains[i] * s4;
    }

    [[gnu::always_inline]] void next() noexcept {
        if constexpr (kLanes == 4) {
            gains = gains * step4;
        } else {
            // The last group, stepped once into the first and twice into
            // the second; times 1 leaves a product as it is.
#if defined(__clang__)
            const V last = __builtin_shufflevector(gains, gains, 4, 5, 6, 7, 4, 5, 6, 7);
#else
            const V last = __builtin_shuffle(gains, I{4, 5, 6, 7, 4, 5, 6, 7});
#endif
            gains = (last * step4) * upper;
        }
    }
};

// The sums of squares of a span, four samples at a time in double lanes:
// samples 0 and 1 of each four into `low`, 2 and 3 into `high`, and at the
// end the four lanes summed as (low + high)[0] + (low + high)[1].
struct SquareSums {
    using D2 = double __attribute__((vector_size(16)));
    D2 low{}, high{};

    template <typename V>
    [[gnu::always_inline]] void add(const V& x) noexcept {
        for (unsigned q = 0; q < sizeof(V) / sizeof(float); q += 4) {
            const D2 a{static_cast<double>(x[q]), static_cast<double>(x[q + 1])};
            const D2 b{static_cast<double>(x[q + 2]), static_cast<double>(x[q + 3])};
            low = low + a * a;
            high = high + b * b;
        }
    }
    [[gnu::always_inline]] double total() const noexcept {
        const D2 both = low + high;
        return both[0] + both[1];
    }
};

// The whole pass over n samples (a multiple of the lane count): per sample
// m = ((main x mainRamp) x mainGain) x bothRamp and s likewise with the
// second's ramp and gain (a silent second is zeros, not read) and, with
// kAdd, the addition after its gain, each ramp only where its flag is set;
// whether any m or s lies beyond bound or is not a number (the lanes of the
// mask given back, set in any lane that saw such a sample); with kSquares
// the sums of squares of m and of s, added; then the shaping into main,
// second and mix. lastSecond is the last s before the shaping.
// With kSends the mix is not stored: the shaped main and mix are added
// into the sends' spans instead, as vops::addScaledPairs adds them (with
// kBody the fourth add too), and mix is not touched.
template <typename V, typename I, bool kSilent, bool kMainRamp, bool kSecondRamp, bool kBothRamp, bool kAdd,
          bool kSquares, bool kSends = false, bool kBody = false>
[[gnu::always_inline]] inline I mixLanes(const VoiceOutputMix& v, const VoiceOutputRamps& r, float* main,
                                            float* second, float* mix, unsigned n, float bound,
                                            float& lastSecond, const VoiceSends* sends = nullptr) noexcept {
    constexpr unsigned kLanes = sizeof(V) / sizeof(float);
    const V direct = splat<V, I>(v.direct), reflected = splat<V, I>(1.0f - v.direct);
    const V a = splat<V, I>(v.shapeA), b = splat<V, I>(v.shapeB);
    const V gm = splat<V, I>(v.mainGain), gs = splat<V, I>(v.secondGain);
    const V limit = splat<V, I>(bound);
    const I magnitude = I{} + 0x7fffffff;
    const V silent = splat<V, I>(0.0f) * gs;
    RampLanes<V, I> mainRamp(r.main), secondRamp(r.second), bothRamp(r.both);
    auto beyond = [&](const V& x) noexcept {
        const V size = reinterpret_cast<V>(reinterpret_cast<I>(x) & magnitude);
        return ~(size <= limit);  // not within the bound, or not a number
    };
    const V addGain = splat<V, I>(r.secondAddGain);
    // A silent second with nothing after its gain is the same in every
    // lane: its check is made once.
    constexpr bool kSteadySecond = kSilent && !kBothRamp && !kAdd;
    I loud = kSteadySecond && n > 0 ? beyond(silent) : I{};
    V s = silent;
    SquareSums mainSquares, secondSquares;
    // The sends in locals: no store of the pass can reach them.
    const VoiceSends o = kSends ? *sends : VoiceSends{};
    const V gDirect = splat<V, I>(o.directGain), gReflected = splat<V, I>(o.reflectedGain);
    const V gBus = splat<V, I>(o.busGain), gBody = splat<V, I>(o.bodyGain);
    for (size_t i = 0; i < n; i += kLanes) {
        V m = load<V>(main + i);
        if constexpr (kMainRamp) {
            m = m * mainRamp.gains;
            mainRamp.next();
        }
        m = m * gm;
        if constexpr (!kSilent) {
            s = load<V>(second + i);
            if constexpr (kSecondRamp) {
                s = s * secondRamp.gains;
                secondRamp.next();
            }
            s = s * gs;
        }
        if constexpr (kAdd) s = (kSilent ? silent : s) + addGain * load<V>(r.secondAdd + i);
        if constexpr (kBothRamp) {
            m = m * bothRamp.gains;
            s = (kSilent && !kAdd ? silent : s) * bothRamp.gains;
            bothRamp.next();
        }
        loud = loud | beyond(m);
        if constexpr (!kSteadySecond) loud = loud | beyond(s);
        if constexpr (kSquares) {
            mainSquares.add(m);
            secondSquares.add(s);
        }
        V e, d, t;
        shapeLanes(direct, reflected, a, b, m, s, e, d, t);
        store(main + i, e);
        store(second + i, d);
        if constexpr (kSends) {
            store(o.direct + i, load<V>(o.direct + i) + gDirect * e);
            store(o.reflected + i, load<V>(o.reflected + i) + gReflected * e);
            store(o.bus + i, load<V>(o.bus + i) + gBus * t);
            if constexpr (kBody) store(o.body + i, load<V>(o.body + i) + gBody * t);
        } else {
            store(mix + i, t);
        }
    }
    lastSecond = n > 0 ? s[kLanes - 1] : 0.0f;
    if constexpr (kSquares) *r.squares = mainSquares.total() + secondSquares.total();
    return loud;
}

// The index of the pass a set of ramps takes among the 64 forms of
// mixLanes: bit 0 a silent second, 1 the main ramp, 2 the second's, 3 both,
// 4 the addition to the second, 5 the sums of squares.
inline constexpr unsigned kMixForms = 64;
inline unsigned mixForm(const VoiceOutputRamps& r, bool silent) noexcept {
    return (silent ? 1u : 0u) | (r.main.on ? 2u : 0u) | (r.second.on && !silent ? 4u : 0u) | (r.both.on ? 8u : 0u) |
           (r.secondAdd != nullptr ? 16u : 0u) | (r.squares != nullptr ? 32u : 0u);
}

using MixPass = bool (*)(const VoiceOutputMix&, const VoiceOutputRamps&, float*, float*, float*, unsigned, float,
                         float&) noexcept;
// The index of a sending pass (a silent second, no ramp of the second and
// no addition to it): bit 0 the main ramp, 1 both, 2 the sums of squares,
// 3 the body send.
inline constexpr unsigned kSendForms = 16;
inline constexpr unsigned sendFormOf(bool mainRamp, bool bothRamp, bool squares, bool body) noexcept {
    return (mainRamp ? 1u : 0u) | (bothRamp ? 2u : 0u) | (squares ? 4u : 0u) | (body ? 8u : 0u);
}
inline unsigned sendForm(const VoiceOutputRamps& r, const VoiceSends& sends) noexcept {
    return sendFormOf(r.main.on, r.both.on, r.squares != nullptr, sends.body != nullptr);
}
template <typename V, typename I, unsigned kForm>
[[gnu::always_inline]] inline I sendLanes(const VoiceOutputMix& v, const VoiceOutputRamps& r, float* main,
                                          float* second, const VoiceSends& sends, unsigned n, float bound,
                                          float& lastSecond) noexcept {
    return mixLanes<V, I, true, (kForm & 1u) != 0, false, (kForm & 2u) != 0, false, (kForm & 4u) != 0, true,
                    (kForm & 8u) != 0>(v, r, main, second, nullptr, n, bound, lastSecond, &sends);
}
// The AVX2 passes by mixForm (n a multiple of 8; voice_output_mix_avx2.cpp).
const MixPass* passesAvx2() noexcept;
// The AVX2 sending passes by sendForm (n a multiple of 8).
const SendPass* sendPassesAvx2() noexcept;

}  // namespace qndl::voice_mix_kernels

#pragma GCC diagnostic pop
