// SPDX-License-Identifier: GPL-3.0-or-later
// Float span kernels shared by the vectors, chunks and delay lines.
//
// Every routine takes plain pointers and a sample count; the body runs four
// samples at a time with SSE (unaligned loads, so any offset is fine) and a
// scalar tail finishes counts that are not a multiple of four; addScaled,
// scaledOntoZero, scaledSum, addSumScaled, addScaledPair, addScaledPairs,
// combTapSum, allpassStage, addScaledSources and multiplyAnyBelow run eight
// at a time with AVX2 where the processor has it, with the same result
// bit for bit. None of them allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qndl::vops {

inline void clear(float* dst, size_t n) noexcept {
    if (n) std::memset(dst, 0, n * sizeof(float));
}
inline void copy(float* dst, const float* src, size_t n) noexcept {  // dst and src may overlap
    if (n && dst != src) std::memmove(dst, src, n * sizeof(float));
}
void add(float* dst, const float* src, size_t n) noexcept;                 // dst += src
inline void addScaled(float* dst, const float* src, float g, size_t n) noexcept;  // dst += g src
// dst = 0 + g src: what clearing dst and then addScaled give, in one pass
// (a product of -0 comes out +0). No overlap.
inline void scaledOntoZero(float* dst, const float* src, float g, size_t n) noexcept;
// dst = a + g b, per sample the copy of a and then addScaled; dst may be a,
// but no other overlap.
inline void scaledSum(float* dst, const float* a, const float* b, float g, size_t n) noexcept;
// dst += a, then dst += g b, in one pass: per sample (dst + a) + g b. No
// overlap between dst and the sources.
inline void addSumScaled(float* dst, const float* a, const float* b, float g, size_t n) noexcept;
// dstA += gA src and dstB += gB src in one pass over src. No overlap.
inline void addScaledPair(float* dstA, float gA, float* dstB, float gB, const float* src, size_t n) noexcept;
// addScaledPair of a into dstA and dstB and of c into dstC and dstD, in one
// pass over both sources; a null dstD leaves out the fourth add. No overlap
// between any of the spans written and the others.
inline void addScaledPairs(float* dstA, float gA, float* dstB, float gB, const float* a, float* dstC, float gC,
                           float* dstD, float gD, const float* c, size_t n) noexcept;
// dst *= src per sample, and whether any of the first n products lies below
// `floor` or is not a number. Both spans are whole groups of four: the
// samples past n up to the end of the last group are multiplied too (zero
// padding stays zero) but not looked at. No overlap.
inline bool multiplyAnyBelow(float* dst, const float* src, float floor, size_t n) noexcept;
// A feedback comb tap and its share of the tap sum in one pass: per sample
// y = (in + echo fb) x m, rounded, then sum += gain y. A null fb leaves out
// the feedback (y = in, not in + 0 fb), a null m the product. No overlap.
inline void combTapSum(float* y, float* sum, const float* in, const float* fb, float echo, const float* m, float gain,
                size_t n) noexcept;
// An allpass stage in one pass: per sample t = (pd + negGain p) + gain td,
// each sum rounded; a null td leaves out the last term. No overlap.
inline void allpassStage(float* t, const float* pd, const float* p, float negGain, const float* td, float gain,
                  size_t n) noexcept;
// dst += g[0] src[0], then dst += g[1] src[1], and so on over `count`
// sources, in one pass: per sample the sums of the scaled adds one after
// the other. No overlap between dst and the sources.
inline void addScaledSources(float* dst, const float* const* src, const float* g, size_t count, size_t n) noexcept;
// dst += a in samples 0-3, b in 4-7, a in 8-11 and so on.
void addAlternatingFours(float* dst, float a, float b, size_t n) noexcept;
void scale(float* dst, float g, size_t n) noexcept;                        // dst *= g
void multiply(float* dst, const float* src, size_t n) noexcept;            // dst *= src
double sumOfSquares(const float* src, size_t n) noexcept;
float maxAbs(const float* src, size_t n) noexcept;

namespace detail {
// True when the processor and the system run AVX2 (asked once).
bool avx2Available() noexcept;
// The two forms of addScaled; the AVX2 one only where avx2Available().
void addScaledSse(float* dst, const float* src, float g, size_t n) noexcept;
void addScaledAvx2(float* dst, const float* src, float g, size_t n) noexcept;
// The two forms of scaledOntoZero and of scaledSum, likewise.
void scaledOntoZeroSse(float* dst, const float* src, float g, size_t n) noexcept;
void scaledOntoZeroAvx2(float* dst, const float* src, float g, size_t n) noexcept;
void scaledSumSse(float* dst, const float* a, const float* b, float g, size_t n) noexcept;
void scaledSumAvx2(float* dst, const float* a, const float* b, float g, size_t n) noexcept;
// The two forms of addSumScaled and of addScaledPair, likewise.
void addSumScaledSse(float* dst, const float* a, const float* b, float g, size_t n) noexcept;
void addSumScaledAvx2(float* dst, const float* a, const float* b, float g, size_t n) noexcept;
void addScaledPairSse(float* dstA, float gA, float* dstB, float gB, const float* src, size_t n) noexcept;
void addScaledPairAvx2(float* dstA, float gA, float* dstB, float gB, const float* src, size_t n) noexcept;
// The two forms of addScaledPairs and of multiplyAnyBelow, likewise.
void addScaledPairsSse(float* dstA, float gA, float* dstB, float gB, const float* a, float* dstC, float gC,
                       float* dstD, float gD, const float* c, size_t n) noexcept;
void addScaledPairsAvx2(float* dstA, float gA, float* dstB, float gB, const float* a, float* dstC, float gC,
                        float* dstD, float gD, const float* c, size_t n) noexcept;
bool multiplyAnyBelowSse(float* dst, const float* src, float floor, size_t n) noexcept;
bool multiplyAnyBelowAvx2(float* dst, const float* src, float floor, size_t n) noexcept;
// The two forms of combTapSum and of allpassStage, likewise.
void combTapSumSse(float* y, float* sum, const float* in, const float* fb, float echo, const float* m, float gain,
                   size_t n) noexcept;
void combTapSumAvx2(float* y, float* sum, const float* in, const float* fb, float echo, const float* m, float gain,
                    size_t n) noexcept;
void allpassStageSse(float* t, const float* pd, const float* p, float negGain, const float* td, float gain,
                     size_t n) noexcept;
void allpassStageAvx2(float* t, const float* pd, const float* p, float negGain, const float* td, float gain,
                      size_t n) noexcept;
void addScaledSourcesSse(float* dst, const float* const* src, const float* g, size_t count, size_t n) noexcept;
void addScaledSourcesAvx2(float* dst, const float* const* src, const float* g, size_t count, size_t n) noexcept;
// The processor's answer, read once when the program loads: false before
// that, which picks the SSE forms (the same results).
extern const bool kWideKernels;
}  // namespace detail

// The dispatchers are inline: the busiest kernels are called millions of
// times a second on 64-sample blocks.
inline void addScaled(float* dst, const float* src, float g, size_t n) noexcept {
    // A source less than eight samples behind its output in one buffer
    // reads, four at a time, what the loop itself has just written: that
    // stays with the four-wide loop.
    const auto to = reinterpret_cast<std::uintptr_t>(dst), from = reinterpret_cast<std::uintptr_t>(src);
    if (detail::kWideKernels && (to <= from || to - from >= 8 * sizeof(float)))
        detail::addScaledAvx2(dst, src, g, n);
    else
        detail::addScaledSse(dst, src, g, n);
}

inline void scaledOntoZero(float* dst, const float* src, float g, size_t n) noexcept {
    (detail::kWideKernels ? detail::scaledOntoZeroAvx2 : detail::scaledOntoZeroSse)(dst, src, g, n);
}

inline void scaledSum(float* dst, const float* a, const float* b, float g, size_t n) noexcept {
    (detail::kWideKernels ? detail::scaledSumAvx2 : detail::scaledSumSse)(dst, a, b, g, n);
}

inline void addSumScaled(float* dst, const float* a, const float* b, float g, size_t n) noexcept {
    (detail::kWideKernels ? detail::addSumScaledAvx2 : detail::addSumScaledSse)(dst, a, b, g, n);
}

inline void addScaledPair(float* dstA, float gA, float* dstB, float gB, const float* src, size_t n) noexcept {
    (detail::kWideKernels ? detail::addScaledPairAvx2 : detail::addScaledPairSse)(dstA, gA, dstB, gB, src, n);
}

inline void addScaledPairs(float* dstA, float gA, float* dstB, float gB, const float* a, float* dstC, float gC,
                           float* dstD, float gD, const float* c, size_t n) noexcept {
    (detail::kWideKernels ? detail::addScaledPairsAvx2 : detail::addScaledPairsSse)(dstA, gA, dstB, gB, a, dstC, gC,
                                                                                    dstD, gD, c, n);
}

inline bool multiplyAnyBelow(float* dst, const float* src, float floor, size_t n) noexcept {
    return (detail::kWideKernels ? detail::multiplyAnyBelowAvx2 : detail::multiplyAnyBelowSse)(dst, src, floor, n);
}

inline void combTapSum(float* y, float* sum, const float* in, const float* fb, float echo, const float* m, float gain,
                       size_t n) noexcept {
    (detail::kWideKernels ? detail::combTapSumAvx2 : detail::combTapSumSse)(y, sum, in, fb, echo, m, gain, n);
}

inline void allpassStage(float* t, const float* pd, const float* p, float negGain, const float* td, float gain,
                         size_t n) noexcept {
    (detail::kWideKernels ? detail::allpassStageAvx2 : detail::allpassStageSse)(t, pd, p, negGain, td, gain, n);
}

inline void addScaledSources(float* dst, const float* const* src, const float* g, size_t count, size_t n) noexcept {
    (detail::kWideKernels ? detail::addScaledSourcesAvx2 : detail::addScaledSourcesSse)(dst, src, g, count, n);
}

}  // namespace qndl::vops
