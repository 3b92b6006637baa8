// SPDX-License-Identifier: GPL-3.0-or-later
// The resonance bank's eight-lane passes over its lane groups, written once
// for every form of the resonator step. A kernel file defines
// QNDL_RESONATOR_TARGET (the function attribute of its instruction set, e.g.
// __attribute__((target("avx2")))) before including this header, and gives
// a Step type whose static step(a, b, c, x, y1, y2) returns the lane's next
// output y = a x + b y1 + c y2 in its own rounding; resonatorPasses<Step>
// then keeps the layout, the pass widths and the order of the sums of the
// AVX2 kernel for every step form.
// Threads: audio (no lock, no allocation)
#pragma once

#ifndef QNDL_RESONATOR_TARGET
#error "define QNDL_RESONATOR_TARGET before including resonator_passes.h"
#endif

#include "synth/voice/oscillator_bank.h"

#include <immintrin.h>

namespace qndl::bank_kernels::resonator_passes {

// Member `member` of groups `low` (lanes 0..3) and `high` (lanes 4..7) of
// a layout of `stride` floats per group.
QNDL_RESONATOR_TARGET inline __m256 twoGroups(const float* base, int stride, int low, int high, int member) {
    return _mm256_set_m128(_mm_load_ps(base + stride * high + member), _mm_load_ps(base + stride * low + member));
}

QNDL_RESONATOR_TARGET inline void storeTwoGroups(float* base, int stride, int low, int high, int member, __m256 v) {
    _mm_store_ps(base + stride * low + member, _mm256_castps256_ps128(v));
    _mm_store_ps(base + stride * high + member, _mm256_extractf128_ps(v, 1));
}

// R runs of four groups (2R pairs) advance through all frames with their
// state in registers. Of the run's groups h .. h + 3, one vector holds the
// first groups of both pairs (h, h + 2), the other their second groups
// (h + 1, h + 3): one eight-lane add gives both pair sums, which join each
// frame's quad pair after pair, as in the SSE routine.
template <class Step, int R>
QNDL_RESONATOR_TARGET inline void runPass(float* state, const float* coefs, const float* input, float* scratch,
                                          int frames) {
    constexpr int V = 2 * R;
    alignas(32) float c[3 * 8 * V];
    __m256 y2[V], y1[V];
    for (int v = 0; v < V; ++v) {
        const int low = 4 * (v / 2) + v % 2, high = low + 2;
        for (int m = 0; m < 3; ++m) _mm256_store_ps(c + 24 * v + 8 * m, twoGroups(coefs, 12, low, high, 4 * m));
        y2[v] = twoGroups(state, 8, low, high, 0);
        y1[v] = twoGroups(state, 8, low, high, 4);
    }
    for (int j = 0; j < frames; ++j) {
        const __m256 in = _mm256_set1_ps(input[j]);
        __m128 sum = _mm_load_ps(scratch + 4 * j);
        // Unrolled, so that the state stays in registers.
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
            __m256 y[2];
#pragma GCC unroll 2
            for (int h = 0; h < 2; ++h) {
                const int v = 2 * r + h;
                const float* k = c + 24 * v;
                y[h] = Step::step(_mm256_load_ps(k), _mm256_load_ps(k + 8), _mm256_load_ps(k + 16), in, y1[v], y2[v]);
                y2[v] = y1[v];
                y1[v] = y[h];
            }
            const __m256 pairs = _mm256_add_ps(y[0], y[1]);
            sum = _mm_add_ps(_mm_add_ps(sum, _mm256_castps256_ps128(pairs)), _mm256_extractf128_ps(pairs, 1));
        }
        _mm_store_ps(scratch + 4 * j, sum);
    }
    for (int v = 0; v < V; ++v) {
        const int low = 4 * (v / 2) + v % 2, high = low + 2;
        storeTwoGroups(state, 8, low, high, 0, y2[v]);
        storeTwoGroups(state, 8, low, high, 4, y1[v]);
    }
}

// The last pair when the pairs are odd: both groups in one vector, its
// halves added for the pair sum.
template <class Step>
QNDL_RESONATOR_TARGET inline void runLastPair(float* state, const float* coefs, const float* input, float* scratch,
                                              int frames) {
    const __m256 a = twoGroups(coefs, 12, 0, 1, 0), b = twoGroups(coefs, 12, 0, 1, 4);
    const __m256 k2 = twoGroups(coefs, 12, 0, 1, 8);
    __m256 y2 = twoGroups(state, 8, 0, 1, 0), y1 = twoGroups(state, 8, 0, 1, 4);
    for (int j = 0; j < frames; ++j) {
        const __m256 y = Step::step(a, b, k2, _mm256_set1_ps(input[j]), y1, y2);
        y2 = y1;
        y1 = y;
        const __m128 pair = _mm_add_ps(_mm256_castps256_ps128(y), _mm256_extractf128_ps(y, 1));
        _mm_store_ps(scratch + 4 * j, _mm_add_ps(_mm_load_ps(scratch + 4 * j), pair));
    }
    storeTwoGroups(state, 8, 0, 1, 0, y2);
    storeTwoGroups(state, 8, 0, 1, 4, y1);
}

// The contract of do_harp_sse_asm (synth/voice/oscillator_bank.h) with the
// step of Step.
template <class Step>
QNDL_RESONATOR_TARGET inline void resonatorPasses(float* state, const float* coefs, int groups, const float* input,
                                                  float* out, int frames, float* scratch) {
    int g = 0;
    // Four vectors per pass keep their state in registers and enough
    // recurrences in flight (measured faster than six, which spill); the
    // rest in one smaller pass and a last pair.
    for (; g + 8 <= groups; g += 8) runPass<Step, 2>(state + 8 * g, coefs + 12 * g, input, scratch, frames);
    if (g + 4 <= groups) {
        runPass<Step, 1>(state + 8 * g, coefs + 12 * g, input, scratch, frames);
        g += 4;
    }
    if (g + 2 <= groups) runLastPair<Step>(state + 8 * g, coefs + 12 * g, input, scratch, frames);
    addLaneSumsInOrder(scratch, out, frames);
}

}  // namespace qndl::bank_kernels::resonator_passes
