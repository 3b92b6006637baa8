// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/felt_string_noise.h"

#include "bas/notices.h"
#include "dsp/sample_chunk.h"
#include "model/piano_model.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace qndl {
namespace {
inline constexpr const char* kAssertSource = "felt_string_noise";
}  // namespace

void FeltStringNoise::setup(const NoteModel& model) noexcept {
    const SharedNoteParams* shared = model.sharedParams;
    if (!shared || shared->isModelTypeOne || shared->isModelTypeThree) {
        level_ = 0.0f;
        return;
    }
    level_ = model.damperNoiseGain;
    knee_ = model.feltNoiseKnee > 0.0f ? model.feltNoiseKnee : 1.0f;
    shelf_.setLowShelf(model.feltNoiseShelfGain, model.feltNoiseShelfCorner / model.engineRate.value());
    lastContact_ = 1.0f;
}

void FeltStringNoise::addNoise(SampleChunk& out, float contact) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 11, out.channels() == 1);
    const int n = out.frames();
    const float step = std::fabs(contact - lastContact_) > 1e-5f ? (contact - lastContact_) / n : 0.0f;
    float* x = out.channel(0);
    // The felt's share per group of four: y = knee(|x|) (1 - c_i), through
    // the shelf, then x += level y. Each group's input is the knee of the
    // clean output, so the knees of a run of groups are taken first, the
    // shelf filters the run (its state flushed after each group, as group
    // by group), and the run is added back.
    const __m128 half = _mm_set1_ps(0.5f * knee_);
    const __m128 lowSlope = _mm_set1_ps(2.0f / knee_ - 1.0f), highOffset = _mm_set1_ps(1.0f - knee_);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 lanes = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    const __m128 level = _mm_set1_ps(level_), one = _mm_set1_ps(1.0f);
    const float from0 = lastContact_;
    // A contact that holds (no step) gives every group the same 1 - c: the
    // sum from0 + 0 + 0 is from0 (a negative zero becomes a positive one,
    // which 1 - c does not tell apart).
    const __m128 held = _mm_sub_ps(one, _mm_set1_ps(from0));
    const bool holding = step == 0.0f;
    constexpr int kRun = 64;
    alignas(16) float run[kRun];
    for (int from = 0; from < n; from += kRun) {
        const int length = std::min(kRun, n - from);
        for (int j = 0; j < length; j += 4) {
            const int i = from + j;
            const __m128 u = _mm_and_ps(_mm_loadu_ps(x + i), absMask);
            const __m128 low = _mm_mul_ps(lowSlope, u), high = _mm_add_ps(highOffset, u);
            const __m128 isLow = _mm_cmple_ps(u, half);
            const __m128 y = _mm_or_ps(_mm_and_ps(isLow, low), _mm_andnot_ps(isLow, high));
            __m128 away = held;
            if (!holding)
                away = _mm_sub_ps(one, _mm_add_ps(_mm_set1_ps(from0 + i * step), _mm_mul_ps(lanes, _mm_set1_ps(step))));
            _mm_store_ps(run + j, _mm_mul_ps(y, away));
        }
        shelf_.processFlushingEachGroup(run, static_cast<unsigned>(length));
        for (int j = 0; j < length; j += 4)
            _mm_storeu_ps(x + from + j, _mm_add_ps(_mm_loadu_ps(x + from + j), _mm_mul_ps(level, _mm_load_ps(run + j))));
    }
    lastContact_ += n * step;
    if (lastContact_ > 0.9999f) lastContact_ = 1.0f;
}

}  // namespace qndl
