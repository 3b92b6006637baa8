// SPDX-License-Identifier: GPL-3.0-or-later
// The vector bank's AVX2 Horner render and the resonance bank's AVX2
// resonator kernel. Only this file's functions carry the AVX2 target, so the
// rest of the build stays SSE2; the banks call them only after the processor
// check. The multiply and the add stay
// separate (no FMA contraction, see CMakeLists.txt): the result is then bit
// for bit the SSE path's for every partial, and measured faster on this
// machine than the fused form (8.8 against 8.3 G partial-samples/s).
#include "synth/voice/oscillator_bank.h"

#include "bas/cpu_info.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <immintrin.h>

#define QNDL_AVX2 __attribute__((target("avx2")))
#define QNDL_RESONATOR_TARGET QNDL_AVX2
#include "synth/voice/resonator_passes.h"

namespace qndl::bank_kernels {
namespace {

// The most vectors one pass takes: six and a last one.
constexpr int kFusedMax = 7;

// Eight lanes of one member out of two groups: lanes 0..3 from group h,
// lanes 4..7 from group h + 1 (offset 0 = first member, 4 = second).
QNDL_AVX2 inline __m256 loadLanes(const float* groupPair, int member) {
    return _mm256_set_m128(_mm_load_ps(groupPair + 8 + member), _mm_load_ps(groupPair + member));
}

QNDL_AVX2 inline void storeLanes(float* groupPair, int member, __m256 v) {
    _mm_store_ps(groupPair + member, _mm256_castps256_ps128(v));
    _mm_store_ps(groupPair + 8 + member, _mm256_extractf128_ps(v, 1));
}

// Every vector's recurrence two frames on: x[n+2] = (c0 x[n] + x[n+1]) c1,
// then x[n+3] from x[n+1] and x[n+2]; the coefficients c0, c1 of vector v
// in eight-lane form at c + 16 v.
template <int N>
QNDL_AVX2 __attribute__((always_inline)) inline void stepTwoFrames(const float* c, __m256* x0, __m256* x1) {
#pragma GCC unroll 7
    for (int v = 0; v < N; ++v) {
        const __m256 c0 = _mm256_load_ps(c + 16 * v), c1 = _mm256_load_ps(c + 16 * v + 8);
        const __m256 x2 = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(c0, x0[v]), x1[v]), c1);
        const __m256 x3 = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(c0, x1[v]), x2), c1);
        x0[v] = x2;
        x1[v] = x3;
    }
}

// K vectors of eight partials (2K groups), and R more after them, advance
// through all frames with their state in registers; the coefficients are
// read from a local copy in eight-lane form. Every frame's lane sums go to
// scratch: added to it, or for the first pass written as their sum with
// zero (the value of adding them to cleared rows, -0 included), which
// spares clearing the rows. The R vectors' sum joins after the K vectors'
// one, as a pass of its own after this one would add it: a last few
// vectors ride along with six (whose steps keep the units busy) instead of
// waiting alone on their multiply-add chain, and every sum stays the same.
// With flushTiny the state takes the denormal guard as it is loaded.
template <int K, int R, bool First, bool FlushTiny>
QNDL_AVX2 inline void hornerPass(float* state, const float* coefs, float* scratch, int frames) {
    constexpr int N = K + R;
    alignas(32) float c[2 * N * 8];
    __m256 x0[N], x1[N];
    const __m256 tiny = _mm256_set1_ps(1e-12f);
    for (int v = 0; v < N; ++v) {
        _mm256_store_ps(c + 16 * v, loadLanes(coefs + 16 * v, 0));
        _mm256_store_ps(c + 16 * v + 8, loadLanes(coefs + 16 * v, 4));
        x0[v] = loadLanes(state + 16 * v, 0);
        x1[v] = loadLanes(state + 16 * v, 4);
        if (FlushTiny) {
            x0[v] = _mm256_sub_ps(_mm256_add_ps(x0[v], tiny), tiny);
            x1[v] = _mm256_sub_ps(_mm256_add_ps(x1[v], tiny), tiny);
        }
    }
    for (int k = 0; k < frames; k += 2) {
        __m256 s0 = x0[0], s1 = x1[0];
        for (int v = 1; v < K; ++v) {
            s0 = _mm256_add_ps(s0, x0[v]);
            s1 = _mm256_add_ps(s1, x1[v]);
        }
        __m256 t0 = x0[K % N], t1 = x1[K % N];
        for (int v = K + 1; v < N; ++v) {
            t0 = _mm256_add_ps(t0, x0[v]);
            t1 = _mm256_add_ps(t1, x1[v]);
        }
        stepTwoFrames<N>(c, x0, x1);
        float* s = scratch + 8 * k;
        const __m256 r0 = First ? _mm256_setzero_ps() : _mm256_load_ps(s);
        const __m256 r1 = First ? _mm256_setzero_ps() : _mm256_load_ps(s + 8);
        __m256 y0 = _mm256_add_ps(r0, s0), y1 = _mm256_add_ps(r1, s1);
        if (R > 0) {
            y0 = _mm256_add_ps(y0, t0);
            y1 = _mm256_add_ps(y1, t1);
        }
        _mm256_store_ps(s, y0);
        _mm256_store_ps(s + 8, y1);
    }
    for (int v = 0; v < N; ++v) {
        storeLanes(state + 16 * v, 0, x0[v]);
        storeLanes(state + 16 * v, 4, x1[v]);
    }
}

// The pass of k vectors: 1..6 alone, 7 as six and one.
template <bool First, bool FlushTiny>
QNDL_AVX2 inline void hornerPassOf(int k, float* state, const float* coefs, float* rows, int frames) {
    switch (k) {
        case 7: hornerPass<6, 1, First, FlushTiny>(state, coefs, rows, frames); break;
        case 6: hornerPass<6, 0, First, FlushTiny>(state, coefs, rows, frames); break;
        case 5: hornerPass<5, 0, First, FlushTiny>(state, coefs, rows, frames); break;
        case 4: hornerPass<4, 0, First, FlushTiny>(state, coefs, rows, frames); break;
        case 3: hornerPass<3, 0, First, FlushTiny>(state, coefs, rows, frames); break;
        case 2: hornerPass<2, 0, First, FlushTiny>(state, coefs, rows, frames); break;
        default: hornerPass<1, 0, First, FlushTiny>(state, coefs, rows, frames); break;
    }
}

// Every pass over the groups; the first writes the rows.
template <bool FlushTiny>
QNDL_AVX2 inline void hornerPasses(float* state, const float* coefs, int vectors, float* rows, int frames) {
    // Six vectors per pass: enough independent recurrences in flight to
    // hide the multiply and add latencies within the sixteen registers; a
    // rest of one rides along with the last six (measured 17 % faster at
    // seven vectors; two or three riding along spill, and gain nothing).
    for (int v = 0; v < vectors;) {
        const int left = vectors - v;
        const int k = left == kFusedMax ? left : std::min(6, left);
        if (v == 0)
            hornerPassOf<true, FlushTiny>(k, state, coefs, rows, frames);
        else
            hornerPassOf<false, FlushTiny>(k, state + 16 * v, coefs + 16 * v, rows, frames);
        v += k;
    }
}

QNDL_AVX2 inline __m128 fold(const float* lanes) {
    const __m256 v = _mm256_load_ps(lanes);
    return _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
}

// One resonator step per lane, as the SSE routine takes it: (a x + b y1) + c y2.
struct PlainStep {
    QNDL_AVX2 static __m256 step(__m256 a, __m256 b, __m256 c, __m256 x, __m256 y1, __m256 y2) {
        return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a, x), _mm256_mul_ps(b, y1)), _mm256_mul_ps(c, y2));
    }
};

// Each frame's eight lane sums in rows added to out[k]: l0 + l4 .. l3 + l7
// first, then those four in pairs, ((a0 + a1) + (a2 + a3)). Eight frames at
// a time, the first four in the low halves, the next four in the high
// halves; the order of the adds is the four-frame form's, so is every sum
// (horizontal adds take fewer instructions but were not measured faster
// on this machine). Write: out[k] becomes 0 + the sum (what adding it to a
// cleared out gives, -0 included) whatever it held.
template <bool Write = false>
QNDL_AVX2 inline void foldRows(const float* rows, float* out, int frames) {
    const __m256 zero = _mm256_setzero_ps();
    int k = 0;
    for (; k + 8 <= frames; k += 8) {
        __m256 a[4];
        for (int f = 0; f < 4; ++f) {
            const __m256 low = _mm256_load_ps(rows + 8 * (k + f)), high = _mm256_load_ps(rows + 8 * (k + 4 + f));
            a[f] = _mm256_add_ps(_mm256_permute2f128_ps(low, high, 0x20), _mm256_permute2f128_ps(low, high, 0x31));
        }
        const __m256 t0 = _mm256_unpacklo_ps(a[0], a[1]), t1 = _mm256_unpackhi_ps(a[0], a[1]);
        const __m256 t2 = _mm256_unpacklo_ps(a[2], a[3]), t3 = _mm256_unpackhi_ps(a[2], a[3]);
        const __m256 c0 = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t2)));
        const __m256 c1 = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t2)));
        const __m256 c2 = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t1), _mm256_castps_pd(t3)));
        const __m256 c3 = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t1), _mm256_castps_pd(t3)));
        const __m256 sum = _mm256_add_ps(_mm256_add_ps(c0, c1), _mm256_add_ps(c2, c3));
        _mm256_storeu_ps(out + k, _mm256_add_ps(Write ? zero : _mm256_loadu_ps(out + k), sum));
    }
    for (; k < frames; k += 4) {
        __m128 r0 = fold(rows + 8 * k), r1 = fold(rows + 8 * k + 8);
        __m128 r2 = fold(rows + 8 * k + 16), r3 = fold(rows + 8 * k + 24);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        const __m128 sum = _mm_add_ps(_mm_add_ps(r0, r1), _mm_add_ps(r2, r3));
        _mm_storeu_ps(out + k, _mm_add_ps(Write ? _mm256_castps256_ps128(zero) : _mm_loadu_ps(out + k), sum));
    }
}

// 32-byte alignment of the scratch rows: the bank's scratch is 16-byte
// aligned, so step to the next 32-byte boundary inside its slack.
inline float* alignedRows(float* scratch) {
    return reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(scratch) + 31u) & ~uintptr_t(31));
}

// The size of a bank's last pass (1..6, 7 for six and one) of `vectors` > 0.
constexpr int lastPassOf(int vectors) {
    return vectors <= kFusedMax ? vectors : lastPassOf(vectors - 6);
}

// The last pass of up to three banks in one loop over the frames: each
// bank's A, B, C vectors (the zero sizes last) keep their own sums into
// their own rows, as hornerPass gives them; only the loop is shared, so
// that the recurrences of small banks keep the units busy together. A
// bank whose last pass is its first (bit s of First) writes 0 + sum.
struct PassSegment {
    float* state;
    const float* coefs;
    float* rows;
};

template <int A, int B, int C, unsigned First>
QNDL_AVX2 void packedPass(const PassSegment* seg, int frames, bool flushTiny) {
    constexpr int N = A + B + C;
    constexpr int kSegments = 1 + (B > 0) + (C > 0);
    constexpr int size[3] = {A, B, C};
    constexpr int start[3] = {0, A, A + B};
    alignas(32) float c[2 * N * 8];
    __m256 x0[N], x1[N];
    float* rows[kSegments];
    const __m256 tiny = _mm256_set1_ps(1e-12f);
#pragma GCC unroll 3
    for (int s = 0; s < kSegments; ++s) {
        rows[s] = seg[s].rows;
#pragma GCC unroll 6
        for (int v = 0; v < size[s]; ++v) {
            const int i = start[s] + v;
            _mm256_store_ps(c + 16 * i, loadLanes(seg[s].coefs + 16 * v, 0));
            _mm256_store_ps(c + 16 * i + 8, loadLanes(seg[s].coefs + 16 * v, 4));
            x0[i] = loadLanes(seg[s].state + 16 * v, 0);
            x1[i] = loadLanes(seg[s].state + 16 * v, 4);
            if (flushTiny) {
                x0[i] = _mm256_sub_ps(_mm256_add_ps(x0[i], tiny), tiny);
                x1[i] = _mm256_sub_ps(_mm256_add_ps(x1[i], tiny), tiny);
            }
        }
    }
    for (int k = 0; k < frames; k += 2) {
        // Unrolled, so that the state stays in registers.
#pragma GCC unroll 3
        for (int s = 0; s < kSegments; ++s) {
            __m256 s0 = x0[start[s]], s1 = x1[start[s]];
#pragma GCC unroll 6
            for (int v = start[s] + 1; v < start[s] + size[s]; ++v) {
                s0 = _mm256_add_ps(s0, x0[v]);
                s1 = _mm256_add_ps(s1, x1[v]);
            }
            float* r = rows[s] + 8 * k;
            const bool first = ((First >> s) & 1u) != 0;
            const __m256 r0 = first ? _mm256_setzero_ps() : _mm256_load_ps(r);
            const __m256 r1 = first ? _mm256_setzero_ps() : _mm256_load_ps(r + 8);
            _mm256_store_ps(r, _mm256_add_ps(r0, s0));
            _mm256_store_ps(r + 8, _mm256_add_ps(r1, s1));
        }
        stepTwoFrames<N>(c, x0, x1);
    }
#pragma GCC unroll 3
    for (int s = 0; s < kSegments; ++s) {
#pragma GCC unroll 6
        for (int v = 0; v < size[s]; ++v) {
            storeLanes(seg[s].state + 16 * v, 0, x0[start[s] + v]);
            storeLanes(seg[s].state + 16 * v, 4, x1[start[s] + v]);
        }
    }
}

using PackedPassFn = void (*)(const PassSegment*, int, bool);

// The pass of sizes A, B, C for each set of first passes (bit s: segment s).
template <int A, int B, int C, unsigned... Masks>
PackedPassFn withFirst(unsigned first, std::integer_sequence<unsigned, Masks...>) {
    static constexpr PackedPassFn table[] = {packedPass<A, B, C, Masks>...};
    return table[first];
}

template <int A, int B, int C>
PackedPassFn withFirst(unsigned first) {
    return withFirst<A, B, C>(first, std::make_integer_sequence<unsigned, (C > 0 ? 8u : 4u)>());
}

constexpr int packCode(int a, int b, int c) { return 64 * a + 8 * b + c; }

// The shared passes there are: sizes a >= b >= c, a + b + c <= 6 (six
// vectors fill the registers), b > 0; `first` marks the segments whose
// last pass is their first.
PackedPassFn packedPassFor(int a, int b, int c, unsigned first) {
    switch (packCode(a, b, c)) {
        case packCode(1, 1, 0): return withFirst<1, 1, 0>(first);
        case packCode(2, 1, 0): return withFirst<2, 1, 0>(first);
        case packCode(3, 1, 0): return withFirst<3, 1, 0>(first);
        case packCode(4, 1, 0): return withFirst<4, 1, 0>(first);
        case packCode(5, 1, 0): return withFirst<5, 1, 0>(first);
        case packCode(2, 2, 0): return withFirst<2, 2, 0>(first);
        case packCode(3, 2, 0): return withFirst<3, 2, 0>(first);
        case packCode(4, 2, 0): return withFirst<4, 2, 0>(first);
        case packCode(3, 3, 0): return withFirst<3, 3, 0>(first);
        case packCode(1, 1, 1): return withFirst<1, 1, 1>(first);
        case packCode(2, 1, 1): return withFirst<2, 1, 1>(first);
        case packCode(3, 1, 1): return withFirst<3, 1, 1>(first);
        case packCode(4, 1, 1): return withFirst<4, 1, 1>(first);
        case packCode(2, 2, 1): return withFirst<2, 2, 1>(first);
        case packCode(3, 2, 1): return withFirst<3, 2, 1>(first);
        case packCode(2, 2, 2): return withFirst<2, 2, 2>(first);
        default: return nullptr;
    }
}

// Every pass of a bank before its last one.
template <bool FlushTiny>
QNDL_AVX2 inline void leadingPasses(const HornerJob& job, float* rows, int frames) {
    const int vectors = job.groups / 2;
    const int lead = vectors - lastPassOf(vectors);
    for (int v = 0; v < lead; v += 6) {
        if (v == 0)
            hornerPass<6, 0, true, FlushTiny>(job.state, job.coefs, rows, frames);
        else
            hornerPass<6, 0, false, FlushTiny>(job.state + 16 * v, job.coefs + 16 * v, rows, frames);
    }
}
}  // namespace

QNDL_AVX2 void harpAvx2(float* state, const float* coefs, int groups, const float* input, float* out, int frames,
                        float* scratch) noexcept {
    resonator_passes::resonatorPasses<PlainStep>(state, coefs, groups, input, out, frames, scratch);
}

namespace {

// hornerAvx2, its sum added to out or (Write) written as foldRows<true> writes it.
template <bool Write>
QNDL_AVX2 void hornerAvx2Into(float* state, const float* coefs, int groups, float* out, int frames, float* scratch,
                              bool flushTiny) {
    float* rows = alignedRows(scratch);
    const int vectors = groups / 2;
    if (vectors == 0) {
        const __m256 zero = _mm256_setzero_ps();
        for (int k = 0; k < frames; ++k) _mm256_store_ps(rows + 8 * k, zero);
    }
    if (flushTiny)
        hornerPasses<true>(state, coefs, vectors, rows, frames);
    else
        hornerPasses<false>(state, coefs, vectors, rows, frames);
    foldRows<Write>(rows, out, frames);
}

}  // namespace

QNDL_AVX2 void hornerAvx2(float* state, const float* coefs, int groups, float* out, int frames, float* scratch,
                          bool flushTiny) noexcept {
    hornerAvx2Into<false>(state, coefs, groups, out, frames, scratch, flushTiny);
}

namespace {

// Banks by the size of their last pass: those of 1..5 vectors share passes
// (the largest first, with the largest that still fit, at most three to a
// pass); the others, and one left without a partner, render alone.
template <bool FlushTiny>
QNDL_AVX2 void renderPacked(const HornerJob* jobs, int count, int frames, float* scratch) {
    constexpr int kChunk = 64;
    // The rows are scratch of one render each: three sets serve every
    // pass, staggered so that their lines fall apart in the cache.
    float* const rowSets[3] = {alignedRows(scratch), alignedRows(scratch) + 8 * frames + 24,
                               alignedRows(scratch) + 2 * (8 * frames + 24)};
    for (int from = 0; from < count; from += kChunk) {
        const int n = std::min(kChunk, count - from);
        const HornerJob* chunk = jobs + from;
        std::uint8_t waiting[6][kChunk];
        int waitingCount[6] = {};
        for (int j = 0; j < n; ++j) {
            const int vectors = chunk[j].groups / 2;
            const int last = vectors == 0 ? 0 : lastPassOf(vectors);
            if (last >= 1 && last <= 5)
                waiting[last][waitingCount[last]++] = static_cast<std::uint8_t>(j);
            else
                hornerAvx2Into<true>(chunk[j].state, chunk[j].coefs, chunk[j].groups, chunk[j].out, frames,
                                     rowSets[0], FlushTiny);
        }
        for (int a = 5; a >= 1; --a) {
            while (waitingCount[a] > 0) {
                int member[3], size[3], m = 0;
                member[m] = waiting[a][--waitingCount[a]];
                size[m++] = a;
                int room = 6 - a;
                for (int b = std::min(room, a); b >= 1 && m < 3;) {
                    if (waitingCount[b] == 0) {
                        --b;
                        continue;
                    }
                    member[m] = waiting[b][--waitingCount[b]];
                    size[m++] = b;
                    room -= b;
                    b = std::min(room, b);
                }
                if (m == 1) {
                    const HornerJob& job = chunk[member[0]];
                    hornerAvx2Into<true>(job.state, job.coefs, job.groups, job.out, frames, rowSets[0], FlushTiny);
                    continue;
                }
                PassSegment seg[3];
                unsigned first = 0;
                for (int i = 0; i < m; ++i) {
                    const HornerJob& job = chunk[member[i]];
                    float* rows = rowSets[i];
                    leadingPasses<FlushTiny>(job, rows, frames);
                    const int lead = job.groups / 2 - size[i];
                    seg[i] = {job.state + 16 * lead, job.coefs + 16 * lead, rows};
                    if (lead == 0) first |= 1u << i;
                }
                packedPassFor(size[0], size[1], m > 2 ? size[2] : 0, first)(seg, frames, FlushTiny);
                for (int i = 0; i < m; ++i) foldRows<true>(seg[i].rows, chunk[member[i]].out, frames);
            }
        }
    }
}

}  // namespace

QNDL_AVX2 void hornerAvx2Packed(const HornerJob* jobs, int count, int frames, float* scratch,
                                bool flushTiny) noexcept {
    if (flushTiny)
        renderPacked<true>(jobs, count, frames, scratch);
    else
        renderPacked<false>(jobs, count, frames, scratch);
}

}  // namespace qndl::bank_kernels

namespace qndl {

bool bankAvx2Available() noexcept {
    // The processor check of the base library (AVX2 with the registers
    // saved by the system); asked once.
    static const bool available = [] {
        detectCpu();
        return (cpuFeatures() & kCpuAvx2) != 0;
    }();
    return available;
}

}  // namespace qndl
