// SPDX-License-Identifier: GPL-3.0-or-later
// The resonance bank's answer back to the outputs. The open strings answer
// a note's partials through the bridge the note drives, so their sound is
// heard through the same paths as the note itself: each sounding key's
// delays and boards take the answer in the share of the bank's excitation
// its voices gave. Along the note's own paths the answer meets the partial
// that drives it with the resonator's phase alone, which the bank keeps
// adding to the partial (it answers from a cent above); through a path of
// its own (the body's combs) the answer's sign would follow that path's
// phase, lengthening some partials and cancelling others.
#include "dsp/vector_ops.h"
#include "synth/engine_stages.h"
#include "synth/synth_manager.h"

#include <cmath>
#include <xmmintrin.h>

namespace qndl {

namespace {
// The keys' shares follow their excitation over about this time (s), so
// the answer's routes glide as notes come and go.
constexpr float kShareSeconds = 0.05f;
// Below this smoothed energy a key takes no share.
constexpr float kNoShare = 1e-24f;
}  // namespace

void SynthManager::routeResonance() noexcept {
    EngineStages& stages = *stages_;
    const int b = mainBus_.frames();
    const float follow = 1.0f - std::exp(-static_cast<float>(b) / (kShareSeconds * engineRate_));
    const bool fed = answerFed_;
    answerFed_ = false;
    // A block with no voice sounding keeps the last shares: the bank's
    // ringing fades out along the paths it last took. The keys with a
    // share are noted for the pass below (the others add nothing).
    double total = 0.0;
    size_t answering = 0;
    // Keys outside the routed set have neither excitation nor a block's
    // input: they would stay at zero.
    routedKeys_.forEach([&](size_t k) {
        KeyAnswerRoute& route = answerRoutes_[k];
        if (fed) {
            route.excitation += follow * (route.blockExcitation - route.excitation);
            if (route.excitation < kNoShare) route.excitation = 0.0f;
        }
        route.blockExcitation = 0.0f;
        if (route.excitation == 0.0f) {
            routedKeys_.erase(k);
            return;
        }
        total += route.excitation;
        answeringKeys_[answering++] = static_cast<std::uint16_t>(k);
    });
    if (!(total > 0.0)) return;
    const float level = stages.resonanceSendLevel / static_cast<float>(total);
    const SampleChunk& answer = stages.resonance;
    const float directLevel = stages.levelGains.empty() ? 1.0f : stages.levelGains[0];
    float body = 0.0f;
    // The boards' sums, one lane per board (every weight a key keeps: the
    // lanes past the boards in use are summed and left unread).
    static_assert(engine_limits::kSendWeights == 4);
    __m128 direct = _mm_setzero_ps();
    __m128 reflected = _mm_setzero_ps();
    for (size_t i = 0; i < answering; ++i) {
        const size_t k = answeringKeys_[i];
        const KeyAnswerRoute& route = answerRoutes_[k];
        const float share = level * route.excitation;
        body += share * route.bodySend;
        if (stages.groupMode) {
            const __m128 s = _mm_set1_ps(share);
            direct = _mm_add_ps(direct, _mm_mul_ps(s, _mm_loadu_ps(route.direct)));
            reflected = _mm_add_ps(reflected, _mm_mul_ps(s, _mm_loadu_ps(route.reflected)));
        } else {
            // The string sound's direct share and its reflections, each
            // after the key's own delay.
            KeyRecord& key = keys_[k];
            key.directDelay.addScaled(answer, share * directLevel);
            key.bodyDelay.addScaled(answer, share * route.reflected[0]);
            keyPasses_[k].delaysFed = true;
            delayingKeys_.insert(k);
        }
    }
    if (stages.groupMode) {
        float directSums[engine_limits::kSendWeights];
        float reflectedSums[engine_limits::kSendWeights];
        _mm_storeu_ps(directSums, direct);
        _mm_storeu_ps(reflectedSums, reflected);
        for (int g = 0; g < stages.groups; ++g) {
            SourceGroup& board = stages.boards[static_cast<size_t>(g)];
            vops::addScaledPair(board.direct.channel(0), directSums[g], board.reflected.channel(0), reflectedSums[g],
                                answer.channel(0), static_cast<size_t>(b));
        }
    }
    // The pianos send nothing into the body: a pass of zeros is left out.
    if (body != 0.0f) micSourceBus_.addScaled(answer, body);
}

}  // namespace qndl
