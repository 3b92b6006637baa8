// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/attack_signal.h"

#include "bas/notices.h"
#include "dsp/sample_chunk.h"
#include "model/piano_model.h"
#include "synth/samples/sample_set.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace qndl {
namespace {

// Chooses a note's two recordings, gains and filter chain once in setup, then mixes and filters
// them block by block in render. setup has to run first, because render and finishedAt work from
// the fields it fills. The filters carry their state between renders, so a note's blocks go
// through in time order.
inline constexpr const char* kAssertSource = "nge";

inline unsigned wholeGroups(unsigned n) { return (n + 3u) & ~3u; }

// A corner missing from the model's list reads as 0, which leaves the cutoffFactor floor in setup
// to decide.
float cornerAt(const std::vector<float>& corners, int i) {
    return i < static_cast<int>(corners.size()) ? corners[static_cast<size_t>(i)] : 0.0f;
}

}  // namespace

void AttackSignal::setup(const NoteModel& model, float softPedal, float velocityGain, float hammerSlope) noexcept {
    a_ = model.attackSamples[0];
    b_ = model.attackSamples[1];
    const SharedNoteParams& shared = *model.sharedParams;
    const float wA = model.attackSampleWeights[0], wB = model.attackSampleWeights[1];
    QNDL_SPEC_ASSERT(kAssertSource, 38, !a_ || std::fabs(wA + wB - 1.0f) <= 1e-6f);
    // A velocityGain of 0.5 cancels the velocity term, and a raised soft pedal (0) leaves its
    // factor at 1.
    const float g = ((2.0f * velocityGain - 1.0f) * shared.attackGainVelocityWeight + 1.0f) * model.attackSampleGain *
                    ((shared.softPedalAttackGain - 1.0f) * softPedal + 1.0f);
    gainA_ = wA * g;
    gainB_ = wB * g;

    const float rate = model.engineRate.value(), f0 = model.frequency.value();
    // For a negative slope the divisor falls with pitch: almost 2 in the bass, 1.5 at 1000 Hz,
    // about 1.004 at 2000 Hz.
    divisor_ = hammerSlope >= 0.0f ? 2.0f : 1.0f + 1.0f / (std::pow(0.001f * f0, 8.0f) + 1.0f);
    const std::vector<float>& corners = model.outputFilterCorners.value();
    const float c0 = hammerSlope > 0.0f ? cornerAt(corners, 2)
                                        : cornerAt(corners, 0) + (cornerAt(corners, 1) - cornerAt(corners, 0)) * softPedal;
    corner_ = std::max(c0, shared.cutoffFactor * f0);
    const float c = corner_;
    // 20 log10(e) = 8.686 turns the natural-log hammer slope into dB.
    const float s = 20.0f * 0.434294481903f * hammerSlope + f0 * model.equalizerSlope;
    const float df0 = divisor_ * f0;
    // With s = -2, 20000 Hz between corner and Nyquist and df0 = 400, the shelf is -100 dB. Only
    // boosts are capped, at 32 dB.
    shelfDb_ = std::min(32.0f, s * std::max(1000.0f, 0.5f * rate - c) / df0);
    shelfCorner_ = std::min(rate / 3.0f, std::max(c, (100.0f - std::fabs((22000.0f - c) * s / df0)) * shared.filterFactor / 100.0f));

    filters_[0].setLowShelf(shelfDb_, shelfCorner_ / rate);
    filterCount_ = 1;
    // A cut deeper than 100 dB adds a low-pass whose corner sinks as the cut grows: at -200 dB it
    // is half of lowPassFactor, if shelfCorner_ is not lower.
    if (shelfDb_ < -100.0f)
        filters_[filterCount_++].setLowPass(std::min(-100.0f * shared.lowPassFactor / shelfDb_, shelfCorner_) / rate);
    if (shelfDb_ > 0.0f) filters_[filterCount_++].setLowShelf(-2.0f * shelfDb_, shared.secondShelfCorner / rate);
    QNDL_SPEC_ASSERT(kAssertSource, 88, filterCount_ <= 3);
}

bool AttackSignal::finishedAt(unsigned position) const noexcept {
    // A negative length counts as 0; cast directly to unsigned it would look huge.
    return !a_ || position >= static_cast<unsigned>(std::max(0, a_->frames));
}

void AttackSignal::render(SampleChunk& out, unsigned position) noexcept {
    float* o = out.channel(0);
    const unsigned frames = static_cast<unsigned>(out.frames());
    if (finishedAt(position)) {
        out.clearChannel(0);
        return;
    }
    QNDL_ASSERT(position % 4 == 0 && frames % 4 == 0);
    // Whole groups of four: a recording's last group reads into the zero
    // padding of its buffer.
    const unsigned n = std::min(wholeGroups(static_cast<unsigned>(a_->frames) - position), frames);
    unsigned nB = 0;
    if (b_ && position < static_cast<unsigned>(b_->frames))
        nB = std::min(wholeGroups(static_cast<unsigned>(b_->frames) - position), n);
    // The filters in use lose what state has fallen below 1e-10 (the ones
    // left out start afresh when a note takes them: their state is reset).
    for (int k = 0; k < filterCount_; ++k) filters_[k].flushState(1e-10f);
    // Past the recording's end the block is silence.
    if (n < frames) std::fill(o + n, o + frames, 0.0f);
    const float* a = a_->samples.data() + position;
    const __m128 ga = _mm_set1_ps(gainA_), gb = _mm_set1_ps(gainB_);
    unsigned i = 0;
    if (nB > 0) {
        const float* b = b_->samples.data() + position;
        for (; i < nB; i += 4)
            _mm_storeu_ps(o + i, _mm_add_ps(_mm_mul_ps(ga, _mm_loadu_ps(a + i)), _mm_mul_ps(gb, _mm_loadu_ps(b + i))));
    }
    // Where the second recording has ended, the first goes on alone at its own weight.
    for (; i < n; i += 4) _mm_storeu_ps(o + i, _mm_mul_ps(ga, _mm_loadu_ps(a + i)));
    BlockBiquad::processChain(filters_, filterCount_, o, n);
}

}  // namespace qndl
