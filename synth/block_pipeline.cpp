// SPDX-License-Identifier: GPL-3.0-or-later
// The internal block: its stages in order, the update and restart fades,
// the output check, the output meter and the silence detection.
#include "bas/notices.h"
#include "synth/engine_stages.h"
#include "synth/engine_warnings.h"
#include "synth/render_profile.h"
#include "synth/synth_manager.h"
#include "dsp/vector_ops.h"

#include <algorithm>
#include <cmath>
#include <xmmintrin.h>

namespace qndl {

namespace {
inline constexpr const char* kAssertSource = "manager";
// Fades around a model update, in seconds.
constexpr float kUpdateFadeSeconds = 0.04f;
// Output magnitudes: above the first a warning, above the second (or not
// finite) the engine cannot trust its state.
constexpr float kLoudOutput = 10000.0f;
constexpr float kRunawayOutput = 100000.0f;
constexpr float kRunawayVoiceBus = 301.0f;
constexpr float kAudible = 1e-6f;
// Silence this long brings the engine to rest.
constexpr float kRestSeconds = 0.5f;

// The largest magnitude of a chunk; NaN when a sample is not finite.
float largestMagnitude(const SampleChunk& chunk) noexcept {
    float largest = 0.0f;
    for (int c = 0; c < chunk.channels(); ++c) {
        // NaN for a NaN, infinity for an infinity: either is not finite.
        const float a = vops::maxAbs(chunk.channel(c), static_cast<size_t>(chunk.frames()));
        if (!std::isfinite(a)) return NAN;
        largest = std::max(largest, a);
    }
    return largest;
}
}  // namespace

bool SynthManager::isReadyForUpdate() const noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 1630, engineRate_ > 8000.0f && engineRate_ < 300000.0f);
    return static_cast<float>(silentSamples_) > 0.5f * engineRate_ || updateFade_.current() == 0.0f ||
           overloadMute_ != 0;
}

void SynthManager::beginUpdateFadeOut() noexcept {
    updateFade_.setTargetExponential(
        0.0f, static_cast<std::uint32_t>(std::max(0.0f, std::ceil(kUpdateFadeSeconds * engineRate_))));
}

void SynthManager::beginFadeIn() noexcept {
    restartFade_.setTargetExponential(
        1.0f, static_cast<std::uint32_t>(std::max(0.0f, std::ceil(kUpdateFadeSeconds * engineRate_))));
}

void SynthManager::silenceOutput() noexcept { restartFade_.setValue(0.0f); }

void SynthManager::applyOutputGain(SampleChunk& chunk) noexcept {
    if (updateFade_.isSteady() || chunk.frames() == 0) return;
    for (int f = 0; f < chunk.frames(); ++f) {
        const float g = updateFade_.nextExponential();
        for (int c = 0; c < chunk.channels(); ++c) chunk.at(c, f) *= g;
    }
}

// The output check. A block whose samples are not finite or beyond
// anything a sound can reach means a stage ran away: the block is
// silenced and the engine starts again from rest, with one warning.
bool SynthManager::outputIsSound(const SampleChunk& chunk) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 1820, chunk.frames() != 0);
    const float largest = largestMagnitude(chunk);
    if (largest <= kLoudOutput) return true;
    if (largest <= kRunawayOutput) {
        raiseEngineWarning(EngineWarning::kLoudOutput, largest);
        return true;
    }
    raiseEngineWarning(EngineWarning::kRunawayOutput, largest);
    return false;
}

void SynthManager::updateMeter(const SampleChunk& chunk) noexcept {
    StageTiming timing(renderProfile().outputMeter);
    // Per lane of four, as std::max(m, x) and std::min(m, x) take them: a
    // NaN sample leaves the lane as it is.
    __m128 high = _mm_loadu_ps(meterMax_), low = _mm_loadu_ps(meterMin_);
    std::uint32_t quads = 0;
    for (int c = 0; c < chunk.channels() && quads < meterWindow_; ++c) {
        const float* x = chunk.channel(c);
        const std::uint32_t groups = std::min(static_cast<std::uint32_t>(chunk.frames() / 4), meterWindow_ - quads);
        for (std::uint32_t q = 0; q < groups; ++q) {
            const __m128 v = _mm_loadu_ps(x + 4 * q);
            high = _mm_max_ps(v, high);
            low = _mm_min_ps(v, low);
        }
        quads += groups;
    }
    _mm_storeu_ps(meterMax_, high);
    _mm_storeu_ps(meterMin_, low);
    meterFrames_ += static_cast<std::uint32_t>(chunk.frames());
    if (meterFrames_ < meterWindow_) return;
    meterFrames_ = 0;
    float peak = 0.0f;
    for (int lane = 0; lane < 4; ++lane) {
        peak = std::max({peak, meterMax_[lane], -meterMin_[lane]});
        meterMax_[lane] = meterMin_[lane] = 0.0f;
    }
    outputLevel_ = peak;
}

void SynthManager::renderInternalBlock(const RenderInfo& info) noexcept {
    const int b = mainBus_.frames();
    EngineStages& stages = *stages_;
    const float r = engineRate_;
    enginePosition_ += static_cast<std::uint32_t>(b);
    noteStartsLeft_ = spreadNoteStarts_ ? kNoteStartsPerBlock : kUnlimitedNoteStarts;
    advanceTime(static_cast<float>(b) / r);
    QNDL_SPEC_ASSERT(kAssertSource, 1630, r > 8000.0f && r < 300000.0f);

    const bool silent =
        static_cast<float>(silentSamples_) > 0.5f * r || updateFade_.current() == 0.0f || overloadMute_ != 0;
    if (silent) {
        overloadMute_ -= std::min(overloadMute_, static_cast<std::uint32_t>(b));
        if (!masterVolume_.isSteady()) masterVolume_.jumpToTarget();
        output_->clear();
    } else {
        voiceBus_.clear();
        micSourceBus_.clear();
        for (int g = 0; g < stages.groups; ++g) {
            SourceGroup& board = stages.boards[static_cast<size_t>(g)];
            QNDL_SPEC_ASSERT(kAssertSource, 1665, board.direct.channels() == 1);
            board.direct.clear();
            board.reflected.clear();
        }
        // 5. The sustain pedal, smoothed for the renderers.
        stages.sustainSmoother.setTarget(controllers_.sustain);
        stages.sustainSmoother.process(static_cast<unsigned>(b));
        {
            DetailTiming timing(renderProfile().voicePass);
            renderVoices();
        }
        const float probe = voiceBus_.at(0, 0);
        bool sound = std::fabs(probe) < kRunawayVoiceBus;
        if (!sound) raiseEngineWarning(EngineWarning::kRunawayOutput, probe);
        // 8. The pedal damper value of the block, smoothed.
        stages.damperSmoother.setTarget(
            stages.pedalDamper.update(controllers_.sustain, controllers_.harmonic, sustainThreshold_, b, r));
        stages.damperSmoother.process(static_cast<unsigned>(b));
        // 9. Resonance: the bank rings from the voices' sum; its answer
        // joins the sounding keys' string sound (their delays, boards and
        // body sends), then the keys' delays give out the block.
        stages.resonance.clear();
        if (!stages.resonanceOff) {
            DetailTiming timing(renderProfile().resonancePass);
            stages.harpBank.process(stages.resonance, voiceBus_, stages.damperSmoother.output().at(0, 0));
            routeResonance();
        }
        readKeyDelays();
        DetailTiming outputTiming(renderProfile().outputStages);
        mainBus_.setChannelCount(std::min(outputSources_, mainBus_.channelCapacity()));
        mainBus_.clear();
        // 10. The body, from the microphone source bus, on its first outputs.
        const int outputs = mainBus_.channels();
        const int bodyLines = static_cast<int>(stages.body.lineCount());
        if (!stages.resonanceOff && stages.bodyOn && bodyLines > 0 && bodyLines <= outputs) {
            mainBus_.setChannelCount(bodyLines, false);
            stages.body.render(mainBus_, micSourceBus_, stages.damperSmoother.output());
            mainBus_.setChannelCount(outputs, false);
        }
        // 11. Pedal noise, down with the pedal value, up with its complement.
        const float pedal = stages.pedalDamper.value();
        stages.pedalDown.process(mainBus_, pedal);
        stages.pedalUp.process(mainBus_, 1.0f - pedal);
        if (outputs > 0) {
            // 12. The body and the pedal noise spread over the outputs, each
            // after its mean reference delay.
            stages.sourceDistribution.process(mainBus_);
            mainBus_.setChannelCount(outputs, true);
            // 13. Each board's reflections and, in source groups, its direct
            // sound after its earliest path.
            for (int g = 0; g < stages.groups; ++g) {
                SourceGroup& board = stages.boards[static_cast<size_t>(g)];
                if (board.micOn) board.mic.render(mainBus_, board.reflected, stages.levelGains);
                if (stages.groupMode && board.delay.hasTaps()) {
                    board.delay.write(board.direct);
                    board.delay.readTaps(mainBus_, true, board.gains);
                }
            }
        }
        // 14. The keys' delay lines.
        mainBus_.addScaled(keyDelayBus_, 1.0f);
        // 15.-17. Wah, tremolo, room reverb, head filter, mixer.
        stages.wah.process(mainBus_, controllers_.wahPedal);
        stages.tremolo.process(mainBus_, info.tempo);
        if (stages.reverbOn) stages.reverb.render(mainBus_);
        stages.headFilter.process(mainBus_);
        mixer_.process(mainBus_, hostChannels_);
        hostChannels_.applyGain(masterVolume_);
        sound = sound && outputIsSound(hostChannels_);
        if (!sound) {
            stopAllVoices();
            hostChannels_.clear();
        }
        applyOutputGain(hostChannels_);
        if (stopPending_ && updateFade_.current() < 1e-5f) {
            stopAllVoices();
            updateFade_.setValue(1.0f);
            stopPending_ = false;
        }
        // 21. To the host rate, then the limiter on the output chunk.
        if (output_ != &hostChannels_) stages.resampler.process(hostChannels_, *output_);
        stages.limiter.process(*output_);
    }
    if (restartFade_.current() != 1.0f || !restartFade_.isSteady()) restartFade_.advance(static_cast<std::uint32_t>(b));
    updateMeter(*output_);
    if (outputLevel_ >= kAudible) {
        silentSamples_ = 0;
    } else {
        // Half a second of silence: the engine has come to rest.
        const auto rest = static_cast<std::uint32_t>(kRestSeconds * engineRate_);
        if (silentSamples_ <= rest && silentSamples_ + static_cast<std::uint32_t>(b) > rest) restartRandomStreams();
        silentSamples_ += static_cast<std::uint32_t>(b);
    }
    ++internalBlocks_;
}

}  // namespace qndl
