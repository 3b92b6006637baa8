// SPDX-License-Identifier: GPL-3.0-or-later
// The vector bank's SSE renders and the two exported vector routines,
// written with SSE2 intrinsics (the baseline of every build).
#include "synth/voice/oscillator_bank.h"

#include "bas/notices.h"
#include "dsp/sample_chunk.h"

#include <algorithm>
#include <emmintrin.h>

namespace {

// out[k .. k+3] += the lane sums of the four scratch quads of frames k .. k+3.
inline void reduceFour(const float* scratch, float* out) {
    __m128 r0 = _mm_load_ps(scratch), r1 = _mm_load_ps(scratch + 4);
    __m128 r2 = _mm_load_ps(scratch + 8), r3 = _mm_load_ps(scratch + 12);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    const __m128 sum = _mm_add_ps(_mm_add_ps(r0, r1), _mm_add_ps(r2, r3));
    _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), sum));
}

inline void reduceScratch(const float* scratch, float* out, int frames) {
    for (int k = 0; k < frames; k += 4) reduceFour(scratch + 4 * k, out + k);
}

// P pairs of groups (2P groups) advance through all frames with their state
// in registers; every frame's lane sums go to scratch.
template <int P>
inline void hornerPass(float* state, const float* coefs, float* scratch, int frames) {
    constexpr int G = 2 * P;
    __m128 x0[G], x1[G], c0[G], c1[G];
    for (int g = 0; g < G; ++g) {
        x0[g] = _mm_load_ps(state + 8 * g);
        x1[g] = _mm_load_ps(state + 8 * g + 4);
        c0[g] = _mm_load_ps(coefs + 8 * g);
        c1[g] = _mm_load_ps(coefs + 8 * g + 4);
    }
    for (int k = 0; k < frames; k += 2) {
        __m128 s0 = x0[0], s1 = x1[0];
        for (int g = 1; g < G; ++g) {
            s0 = _mm_add_ps(s0, x0[g]);
            s1 = _mm_add_ps(s1, x1[g]);
        }
        for (int g = 0; g < G; ++g) {
            const __m128 x2 = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(c0[g], x0[g]), x1[g]), c1[g]);
            const __m128 x3 = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(c0[g], x1[g]), x2), c1[g]);
            x0[g] = x2;
            x1[g] = x3;
        }
        float* s = scratch + 4 * k;
        _mm_store_ps(s, _mm_add_ps(_mm_load_ps(s), s0));
        _mm_store_ps(s + 4, _mm_add_ps(_mm_load_ps(s + 4), s1));
    }
    for (int g = 0; g < G; ++g) {
        _mm_store_ps(state + 8 * g, x0[g]);
        _mm_store_ps(state + 8 * g + 4, x1[g]);
    }
}

void hornerSse(float* state, const float* coefs, int groups, float* out, int frames, float* scratch) {
    const __m128 zero = _mm_setzero_ps();
    for (int k = 0; k < frames; ++k) _mm_store_ps(scratch + 4 * k, zero);
    int g = 0;
    // Three pairs per pass keep enough independent recurrences in flight to
    // hide the multiply-add latency; the rest goes one pair at a time.
    for (; g + 6 <= groups; g += 6) hornerPass<3>(state + 8 * g, coefs + 8 * g, scratch, frames);
    for (; g + 2 <= groups; g += 2) hornerPass<1>(state + 8 * g, coefs + 8 * g, scratch, frames);
    reduceScratch(scratch, out, frames);
}

// One resonator step per lane: (a x + b y1) + c y2.
inline __m128 harpStep(__m128 a, __m128 b, __m128 c, __m128 x, __m128 y1, __m128 y2) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, x), _mm_mul_ps(b, y1)), _mm_mul_ps(c, y2));
}

// out[k .. k+3] += the lane sums of four scratch quads, each summed from
// its first lane on (((l0 + l1) + l2) + l3), as a scalar sum would.
inline void reduceFourInOrder(const float* scratch, float* out) {
    __m128 r0 = _mm_load_ps(scratch), r1 = _mm_load_ps(scratch + 4);
    __m128 r2 = _mm_load_ps(scratch + 8), r3 = _mm_load_ps(scratch + 12);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(r0, r1), r2), r3);
    _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), sum));
}

void harpSse(float* state, const float* coefs, int groups, const float* input, float* out, int frames,
             float* scratch) {
    for (int g = 0; g + 2 <= groups; g += 2) {
        float* st = state + 8 * g;
        const float* cf = coefs + 12 * g;
        __m128 ym2a = _mm_load_ps(st), ym1a = _mm_load_ps(st + 4);
        __m128 ym2b = _mm_load_ps(st + 8), ym1b = _mm_load_ps(st + 12);
        const __m128 aa = _mm_load_ps(cf), ba = _mm_load_ps(cf + 4), ca = _mm_load_ps(cf + 8);
        const __m128 ab = _mm_load_ps(cf + 12), bb = _mm_load_ps(cf + 16), cb = _mm_load_ps(cf + 20);
        for (int j = 0; j < frames; j += 2) {
            const __m128 in0 = _mm_set1_ps(input[j]), in1 = _mm_set1_ps(input[j + 1]);
            const __m128 y0a = harpStep(aa, ba, ca, in0, ym1a, ym2a);
            const __m128 y0b = harpStep(ab, bb, cb, in0, ym1b, ym2b);
            const __m128 y1a = harpStep(aa, ba, ca, in1, y0a, ym1a);
            const __m128 y1b = harpStep(ab, bb, cb, in1, y0b, ym1b);
            float* s = scratch + 4 * j;
            _mm_store_ps(s, _mm_add_ps(_mm_load_ps(s), _mm_add_ps(y0a, y0b)));
            _mm_store_ps(s + 4, _mm_add_ps(_mm_load_ps(s + 4), _mm_add_ps(y1a, y1b)));
            ym2a = y0a;
            ym1a = y1a;
            ym2b = y0b;
            ym1b = y1b;
        }
        _mm_store_ps(st, ym2a);
        _mm_store_ps(st + 4, ym1a);
        _mm_store_ps(st + 8, ym2b);
        _mm_store_ps(st + 12, ym1b);
    }
    qndl::bank_kernels::addLaneSumsInOrder(scratch, out, frames);
}

}  // namespace

void qndl::bank_kernels::addLaneSumsInOrder(const float* scratch, float* out, int frames) noexcept {
    for (int k = 0; k < frames; k += 4) reduceFourInOrder(scratch + 4 * k, out + k);
}

extern "C" {

// The entry points realign the stack so that callers built without a
// 16-byte stack guarantee still meet the kernels' aligned spills.
__attribute__((force_align_arg_pointer)) void do_synthesis_sse_1c_horner_asm(float* state, const float* coefs,
                                                                             int groups, float* out, int frames,
                                                                             float* scratch) {
    hornerSse(state, coefs, groups, out, frames, scratch);
}

__attribute__((force_align_arg_pointer)) void do_harp_sse_asm(float* state, const float* coefs, int groups,
                                                              const float* input, float* out, int frames,
                                                              float* scratch) {
    harpSse(state, coefs, groups, input, out, frames, scratch);
}

}  // extern "C"

namespace qndl {

void SGenImpl_SSE::render(SampleChunk& out) noexcept {
    const int groups = (count + 3) / 4;
    if (groups == 0) return;
    const int frames = out.frames();
    QNDL_ASSERT(frames % 4 == 0);
    // Keep the state out of the denormal range: x + 1e-12 - 1e-12 leaves
    // audible values untouched and turns tiny ones into zero. The AVX2
    // kernel does it as it loads the state.
    const bool avx2 = hornerForm && path_ == BankPath::kAvx2;
    const __m128 tiny = _mm_set1_ps(1e-12f);
    for (int g = 0; g < groups && !avx2; ++g) {
        for (int q = 0; q < 2; ++q) {
            float* x = states.data() + 8 * g + 4 * q;
            _mm_store_ps(x, _mm_sub_ps(_mm_add_ps(_mm_load_ps(x), tiny), tiny));
        }
    }
    float* o = out.channel(0);
    if (!hornerForm) {
        renderStandard(o, frames);
        return;
    }
    // Horner slots are padded to whole pairs of groups.
    const int pairedGroups = (groups + 1) / 2 * 2;
    for (int done = 0; done < frames; done += kBankMaxFrames) {
        const int n = std::min(kBankMaxFrames, frames - done);
        if (avx2)
            bank_kernels::hornerAvx2(states.data(), coefficients.data(), pairedGroups, o + done, n, scratch_.data(),
                                     done == 0);
        else
            do_synthesis_sse_1c_horner_asm(states.data(), coefficients.data(), pairedGroups, o + done, n,
                                           scratch_.data());
    }
}

void BankBatch::reserve(int n) {
    QNDL_ASSERT(count_ == 0);
    if (jobs_.size() < static_cast<size_t>(n)) jobs_.resize(static_cast<size_t>(n));
    if (scratch_.size() == 0) scratch_ = SimdVector(static_cast<unsigned>(bank_kernels::packedScratchFloats(kBankMaxFrames)));
}

void BankBatch::run() noexcept {
    // Every render is a block's first piece: the state takes the denormal
    // guard as render gives it.
    if (count_ == 0) return;
    bank_kernels::hornerAvx2Packed(jobs_.data(), count_, frames_, scratch_.data(), true);
    count_ = 0;
}

// Standard form: x[n+2] = b x[n+1] + a x[n] lane-wise, one group at a time.
void SGenImpl_SSE::renderStandard(float* out, int frames) noexcept {
    const int groups = (count + 3) / 4;
    for (int done = 0; done < frames; done += kBankMaxFrames) {
        const int n = std::min(kBankMaxFrames, frames - done);
        float* scratch = scratch_.data();
        for (int k = 0; k < n; ++k) _mm_store_ps(scratch + 4 * k, _mm_setzero_ps());
        for (int g = 0; g < groups; ++g) {
            float* st = states.data() + 8 * g;
            const float* cf = coefficients.data() + 8 * g;
            const __m128 a = _mm_load_ps(cf), b = _mm_load_ps(cf + 4);
            __m128 x0 = _mm_load_ps(st), x1 = _mm_load_ps(st + 4);
            for (int k = 0; k < n; ++k) {
                float* s = scratch + 4 * k;
                _mm_store_ps(s, _mm_add_ps(_mm_load_ps(s), x0));
                const __m128 x2 = _mm_add_ps(_mm_mul_ps(b, x1), _mm_mul_ps(a, x0));
                x0 = x1;
                x1 = x2;
            }
            _mm_store_ps(st, x0);
            _mm_store_ps(st + 4, x1);
        }
        reduceScratch(scratch, out + done, n);
    }
}

}  // namespace qndl
