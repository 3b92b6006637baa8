// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/voice.h"

#include "bas/notices.h"
#include "model/piano_model.h"
#include "params/records/tausworthe.h"
#include "synth/render_profile.h"
#include "synth/samples/sample_set.h"
#include "synth/voice/voice_output_mix.h"
#include "synth/voice/voice_sends.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <emmintrin.h>

namespace qndl {
namespace {

inline constexpr const char* kAssertSource = "nge";
inline constexpr float kSilence = 1e-6f;
inline constexpr float kRunawayLevel = 10.0f;

std::atomic<bool> gRunawayWarned{false};
std::atomic<bool> gReleaseRowsWarned{false};

// Whether every sample's magnitude is at most bound (a value that is not a
// number is not); the frames are whole groups of four.
bool allWithin(const SampleChunk& c, float bound) {
    const float* x = c.channel(0);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 limit = _mm_set1_ps(bound);
    __m128 beyond = _mm_setzero_ps();
    for (int n = 0; n < c.frames(); n += 4)
        beyond = _mm_or_ps(beyond, _mm_cmpnle_ps(_mm_and_ps(_mm_loadu_ps(x + n), magnitude), limit));
    return _mm_movemask_ps(beyond) == 0;
}

}  // namespace

NoteGeneratorShared::NoteGeneratorShared(int frames) : blockFrames(frames) {
    scratch.resizeCapacity(engine_limits::kMaxPartials);
    voice_mix_kernels::preparePasses();
}

void ExpRamp::setup(float rate, float b, float c, float d) noexcept {
    gain = 1.0f;
    const float p = std::max(0.0f, d - 8.685889f * b * c);
    step = std::pow(10.0f, -p / 20.0f / (c * rate));
    fastStep = std::pow(10.0f, -p / 20.0f / (0.02f * c * rate));
    floorGain = std::pow(10.0f, -p / 20.0f);
    active = false;
    QNDL_SPEC_ASSERT(kAssertSource, 239, step <= 1.0f);
}

VoiceFactory noteGeneratorFactory(NoteGeneratorShared& shared) {
    return [&shared](int voiceIndex) -> std::unique_ptr<GeneratorBase> {
        return std::make_unique<NoteGenerator>(voiceIndex, shared);
    };
}

NoteGenerator::NoteGenerator(int voiceIndex, NoteGeneratorShared& shared)
    : voiceIndex_(voiceIndex), shared_(shared), profile_(renderProfile()) {
    mainGovernor_.setCapacity(engine_limits::kMaxPartials);
    detunePages_ = ZeroedPages(engine_limits::kMaxPartials * sizeof(float));
    detune_ = SimdVector(detunePages_.floats(), engine_limits::kMaxPartials);
    releaseTable_.resizeCapacity(kReleaseSoundCapacity);
    releaseGovernor_.setCapacity(kReleaseSoundCapacity);
    releaseBlock_.resize(1, shared.blockFrames);
    for (SampleChunk& chunk : ring_) chunk.resize(1, shared.blockFrames);
}

NoteGenerator::~NoteGenerator() { QNDL_SPEC_ASSERT(kAssertSource, 1294, !enabled_.load()); }

// ----- start -----

void NoteGenerator::start(const NoteStart& s) noexcept {
    renderLock_.lock();
    const NoteModel& model = *s.model;
    QNDL_ASSERT(model.sharedParams != nullptr);
    const SharedNoteParams& shared = *model.sharedParams;
    model_ = &model;
    QNDL_SPEC_ASSERT(kAssertSource, 527, s.velocity >= 0.0f && s.velocity <= 1.0f);
    const float rate = model.engineRate.value(), key = static_cast<float>(model.key);

    // 1.-3. Identity, sends, limits.
    modelIndex_ = model.index;
    key_ = model.key;
    resonanceSend_ = model.resonanceSendGain;
    sympatheticSend_ = model.sympatheticSendGain;
    velocity_ = s.velocity;
    const float c = std::pow(10.0f, 4.0f * model.directSplitExponent - 2.0f);
    directFraction_ = c / std::max(0.001f, c + shared.meanMicDistance);
    setFinished(false);
    samplesRendered_ = 0;
    secondFinished_ = false;
    channel_ = s.channel;
    maxDurationSamples_ = model.maxNoteDuration > 0.0f ? static_cast<unsigned>(rate * model.maxNoteDuration) : 0u;
    QNDL_SPEC_ASSERT(kAssertSource, 431, model.outputSendWeights.size() <= engine_limits::kSendWeights);
    float sum = 0.0f;
    for (int i = 0; i < engine_limits::kSendWeights; ++i) {
        rawSendWeights_[i] = i < static_cast<int>(model.outputSendWeights.size()) ? model.outputSendWeights[i] : 0.0f;
        sum += rawSendWeights_[i];
    }
    for (int i = 0; i < engine_limits::kSendWeights; ++i) sendWeights_[i] = rawSendWeights_[i] / (sum < 1e-10f ? 1.0f : sum);

    // 4.-8. The note's partials, shaped for this blow.
    PartialTable& table = shared_.scratch;
    (void)table.loadFromModel(model);
    velocityGain_ = shared.velocityGain(s.velocity);
    volume_ = model.volumeGain.value();
    outputGain_ = volume_ * velocityGain_;
    decayScale_ = 1.0f / (1.0f + shared.decayVelocityFactor * (1.0f - 2.0f * velocityGain_));
    mainBankLevel_ = shared.mainBankLevel;
    unsigned reuseCount = 0;
    const float* reuse = s.sounding != nullptr && s.sounding->modelIndex() == model.index
                             ? s.sounding->detuneFactors(reuseCount)
                             : nullptr;
    detuneCount_ = std::min(table.entries(), static_cast<unsigned>(engine_limits::kMaxPartials));
    RandomStream fresh(noteStartSeed(model.key));
    RandomStream& random = s.keyRandom != nullptr ? *s.keyRandom : fresh;
    applyRandomDetune(table, shared, random, detune_.data(), reuse, reuseCount);
    BlowInputs blow;
    blow.velocity = s.velocity;
    blow.softPedal = s.softPedal;
    blow.restrike = s.restrike;
    blow.restrikeAmount = s.restrikeAmount;
    blow.timeSincePrevious = s.timeSincePrevious;
    blow.previousVelocity = s.previousVelocity;
    blow.strikePoint = s.strikePoint;
    const HammerResult hammer = applyHammerSpectrum(table, model, blow, decayScale_, random);
    hammerSlope_ = hammer.hammerSlope;
    const WaveshaperCoefficients shape = applyUnisonPhantomsAndNorm(table, model, s.velocity);
    shapeA_ = shape.shapeA;
    shapeB_ = shape.shapeB;

    // 9.-11.
    attack_.setup(model, s.softPedal, velocityGain_, hammerSlope_);
    pitchCents_ = s.pitchCents;
    setupReleaseSound(model, hammer);
    damped_.store(false);
    restruck_ = false;
    keyHeld_.store(true);
    damperLevel_ = 1.0f;
    releaseProgress_ = 0.0f;
    altMode_ = shared.isModelTypeThree;

    // 12.-13. The main bank.
    mainGovernor_.setTargetPitch(pitchCents_);
    mainGovernor_.setDamper(damperLevel_, false, true);
    mainGovernor_.setDamperPosition(model.damperPosition);
    const float fadePeriods =
        (s.velocity * model.fadeInPeriodsHard + (1.0f - s.velocity) * model.fadeInPeriodsSoft) * key / 21.0f;
    mainGovernor_.setup(model, velocityGain_, fadePeriods, table);
    setFinished(mainGovernor_.partialCount() == 0);

    // 14.-17. Envelopes, felt, key release, displacement.
    finalDecay_.setup(rate, table.slowestDecay(), 1.0f, 90.0f);
    restrikeFade_.gain = 1.0f;
    restrikeFade_.length = static_cast<unsigned>(std::max(0.0f, std::ceil(0.05f * rate)));
    restrikeFade_.step = std::pow(10.0f, -shared.restrikeFadeDepth / 20.0f / (0.05f * rate));
    restrikeFade_.active = false;
    damperDecay_.setup(rate, 1.0f, model.dampingDuration, 90.0f);
    felt_.setup(model);
    const SampleBuffer* recording = shared.sharedRecording;
    keyReleaseSamples_ = nullptr;
    keyReleaseCount_ = 0;
    keyReleaseGain_ = 0.0f;
    // A recording that is not mono cannot be played here: no key release.
    if (recording && recording->channels == 1 && recording->frames > 0) {
        keyReleaseSamples_ = recording->samples.data();
        keyReleaseCount_ = recording->frames;
        keyReleaseGain_ = model.keyReleaseSampleGain;
        if (s.random && shared.sampleGainRandomRange.mode == AutoRandomizeRange::kAdditive) {
            const float d = shared.sampleGainRandomRange.draw(*s.random, 0.0f);
            if (d != 0.0f) keyReleaseGain_ = std::min(100.0f, std::max(0.0f, std::pow(10.0f, d / 20.0f) * keyReleaseGain_));
        }
    }
    keyReleaseLevel_ = 0.0f;
    keyReleasePosition_ = -1;
    asymptote2_ = model.pickupDistance * model.pickupDistance;
    displaced_ = asymptote2_ > 0.0f && asymptote2_ != 1.0f;
    out_ = VoiceOutputMix{outputGain_ * mainBankLevel_, outputGain_, directFraction_, shapeA_, shapeB_};
    secondGainFinite_ = std::isfinite(out_.secondGain);
    quietPassFor_ = 0;
    integral_ = 0.0f;
    displacementScale_ = std::sqrt(model.frequency.value()) * shared.pickupNonlinearityScale / rate;
    rms_ = 1.0f;
    rmsCountdown_ = 0;

    // 18. Ring.
    holdAt_.store(0);
    busy_.store(false);
    readIndex_.store(0);
    filled_.store(0);
    reserved_.store(0);
    enabled_.store(true, std::memory_order_release);
    renderLock_.unlock();
}

void NoteGenerator::setupReleaseSound(const NoteModel& model, const HammerResult& hammer) noexcept {
    const SharedNoteParams& shared = *model.sharedParams;
    const PartialTable& scratch = shared_.scratch;
    releaseSoundActive_ = false;
    releaseSoundEnabled_ = true;
    blockLength_ = shared.engineBlockLength;
    const float firstDecay = scratch.decay.size() > 0 ? scratch.decay[0] : 0.0f;
    releaseRate_ = model.engineRate.value();
    releaseAmplitude_ = model.damperNoiseGain * volume_ * velocityGain_;
    if (shared.isModelTypeOne && hammer.extraRows != 0) {
        const int S = scratch.strings;
        int count = hammer.extraRows;
        if (static_cast<unsigned>(S * count) > releaseTable_.capacity()) {
            if (!gReleaseRowsWarned.exchange(true))
                warningNotice("A release sound of %d strings and %d rows is cut to 4 rows.", S, count);
            count = 4;
        }
        (void)releaseTable_.setSize(S, count);
        count = releaseTable_.partials;
        const float extraDecay = 10.36f / (shared.releaseSoundTime * model.dampingDuration);
        for (int r = 0; r < count; ++r) {
            const int row = hammer.firstExtraRow + r;
            QNDL_SPEC_ASSERT(kAssertSource, 352, row < scratch.partials);
            for (int s = 0; s < S; ++s) {
                const unsigned from = static_cast<unsigned>(row * S + s), to = static_cast<unsigned>(r * S + s);
                releaseTable_.frequency[to] = scratch.frequency[from] * shared.releaseSoundFrequencyScale;
                releaseTable_.decay[to] = scratch.decay[from] + extraDecay;
                releaseTable_.amplitude[to] = scratch.amplitude[from];
                releaseTable_.phase[to] = scratch.phase[from];
            }
        }
        releaseFadePeriods_ = model.scalePosition / 70.0f;
        releaseDecayAtStart_ = firstDecay;
    } else if (shared.isModelTypeThree && shared.releaseSoundFrequencyScale != 0.0f) {
        const float F = 1000.0f * shared.releaseSoundFrequencyScale;
        (void)releaseTable_.setSize(1, 1);
        releaseTable_.frequency[0] = F;
        releaseTable_.decay[0] = 4.5f * F / (4.0f * shared.releaseSoundTime);
        releaseTable_.amplitude[0] = 1.0f;
        releaseTable_.phase[0] = 0.0f;
        releaseFadePeriods_ = model.scalePosition / 105.0f;
        releaseDecayAtStart_ = 0.5f * firstDecay;
    } else {
        releaseSoundEnabled_ = false;
    }
    if (releaseSoundEnabled_ && releaseBlock_.frames() != blockLength_) releaseSoundEnabled_ = false;
}

void NoteGenerator::startReleaseSound() noexcept {
    const float gain = releaseAmplitude_ * std::exp(-(samplesRendered_ / releaseRate_) * releaseDecayAtStart_);
    releaseTable_.amplitude.scale(gain);
    releaseGovernor_.load(releaseRate_, releaseFadePeriods_, releaseTable_, blockLength_);
    releaseGovernor_.computeCoefficients();
    releaseSoundActive_ = true;
}

// ----- control from the manager -----

void NoteGenerator::setDamper(bool engaged, bool keyHeld, float level) noexcept {
    damperLevel_ = level;
    if (altMode_ && releaseSoundActive_) engaged = true;
    if (engaged == damped_.load() && keyHeld == keyHeld_.load()) return;
    damped_.store(engaged);
    keyHeld_.store(keyHeld);
    if (engaged) {
        damperDecay_.active = true;
        if (!restruck_ && !keyHeld && releaseSoundEnabled_ && !releaseSoundActive_) startReleaseSound();
    }
}

void NoteGenerator::noteOff(float releaseValue) noexcept {
    if (keyReleasePosition_ == -1 && keyReleaseGain_ != 0.0f) {
        keyReleasePosition_ = 0;
        keyReleaseLevel_ = releaseValue;
    }
}

void NoteGenerator::beginRestrikeFade() noexcept {
    restruck_ = true;
    restrikeFade_.active = true;
    restrikeFade_.elapsed = 0;
}

void NoteGenerator::beginFinalDecay() noexcept { finalDecay_.active = true; }

void NoteGenerator::beginFastDecay() noexcept {
    finalDecay_.step = finalDecay_.fastStep;
    finalDecay_.active = true;
}

void NoteGenerator::populateMemory(PopulateMode mode) noexcept {
    // The voice itself and every block of memory a note start or a block
    // writes: its rows, its ring, its filters, the release sound's table.
    populatePages(this, sizeof(*this), mode);
    mainGovernor_.populateMemory(mode);
    detunePages_.populate(mode);
    releaseGovernor_.populateMemory(mode);
    for (const SampleChunk& chunk : ring_) chunk.populate(mode);
    releaseBlock_.populate(mode);
    releaseTable_.populate(mode);
    shared_.scratch.populate(mode);
    attack_.populate(mode);
    felt_.populate(mode);
}

const float* NoteGenerator::detuneFactors(unsigned& count) const noexcept {
    count = detuneCount_;
    return detune_.data();
}

bool NoteGenerator::absorb(GeneratorBase& olderBase) noexcept {
    // A pool's voices all come from one factory: the older voice of the
    // same key is a note generator too.
    auto& older = static_cast<NoteGenerator&>(olderBase);
    if (&older == this || older.model_ != model_ || model_ == nullptr || finished() || older.finished()) return false;
    auto plain = [](const NoteGenerator& v) {
        const bool displaced = v.displaced_;
        const bool feltSilent = v.felt_.level() == 0.0f || v.felt_.lastContact() == 1.0f;
        return v.shapeA_ == 0.0f && v.shapeB_ == 0.0f && !displaced && !v.finalDecay_.active &&
               v.finalDecay_.gain == 1.0f && !v.restrikeFade_.active && feltSilent;
    };
    if (!plain(*this) || !plain(older) || !older.restruck_ || mainBankLevel_ != older.mainBankLevel_) return false;
    // The felt stays off this string in the blocks to come only while the
    // damper is away (the older voice, struck again, has none of its own).
    float contact = restruck_ ? 1.0f : damperLevel_;
    if (keyHeld_.load() && altMode_) contact = 1.0f;
    if (felt_.level() != 0.0f && contact != 1.0f) return false;
    const float to = outputGain_ * restrikeFade_.gain, from = older.outputGain_ * older.restrikeFade_.gain;
    if (!(to > 0.0f) || !(from >= 0.0f)) return false;
    const bool alone = renderAlone && older.renderAlone;
    // Two voices' locks, always the one at the lower address first: voices
    // take turns as the newer and the older of a fold, and a fixed order
    // keeps any two nested takings from ever crossing.
    PriorityMutex* first = &older.renderLock_;
    PriorityMutex* second = &renderLock_;
    if (std::less<PriorityMutex*>()(second, first)) std::swap(first, second);
    if (!alone) {
        first->lock();
        second->lock();
    }
    int moved = 0;
    if (filled_.load() == 0 && reserved_.load() == 0 && older.filled_.load() == 0 && older.reserved_.load() == 0)
        moved = mainGovernor_.absorb(older.mainGovernor_, from / to);
    if (!alone) {
        second->unlock();
        first->unlock();
    }
    return moved > 0;
}

void NoteGenerator::kill() noexcept {
    renderLock_.lock();
    enabled_.store(false);
    readIndex_.store(0);
    filled_.store(0);
    reserved_.store(0);
    busy_.store(true);
    renderLock_.unlock();
}

// ----- rendering -----

inline void NoteGenerator::handStateToGovernor() noexcept {
    mainGovernor_.setTargetPitch(pitchCents_);
    mainGovernor_.setDamper(damperLevel_, damped_.load(), keyHeld_.load());
}

bool NoteGenerator::popReadyBlock(SampleChunk& main) noexcept {
    // Only the worker fills the ring, and only under the render lock: an
    // empty ring seen here without the ring lock is the answer the lock
    // would give a moment later.
    if (filled_.load(std::memory_order_acquire) == 0) return false;
    ringLock_.lock();
    const unsigned ready = filled_.load();
    if (ready == 0) {
        ringLock_.unlock();
        return false;
    }
    const unsigned at = readIndex_.load();
    QNDL_SPEC_ASSERT(kAssertSource, 1103, ring_[at].frames() == main.frames());
    main.copyChannel(0, ring_[at], 0);
    readIndex_.store((at + 1) % kRingBlocks);
    filled_.store(ready - 1);
    reserved_.store(reserved_.load() - 1);
    handStateToGovernor();
    releaseProgress_ = mainGovernor_.releaseProgress();
    ringLock_.unlock();
    return true;
}

bool NoteGenerator::queueMainBank(SampleChunk& main, BankBatch& batch) noexcept {
    // Alone the ring only holds blocks from before the worker stopped;
    // those come first, as render takes them.
    if (!renderAlone || finished() || filled_.load(std::memory_order_acquire) != 0) return false;
    QNDL_ASSERT(queuedMain_ == nullptr && main.channels() == 1);
    handStateToGovernor();
    // beginBlock writes main whole (a queued bank render writes its sum).
    mainGovernor_.beginBlock(main, batch, profile_.voicesAudioThread);
    queuedMain_ = &main;
    return true;
}

inline void NoteGenerator::takeQueuedBlock(SampleChunk& main) noexcept {
    QNDL_ASSERT(queuedMain_->frames() == main.frames());
    RenderProfile& profile = profile_;
    mainGovernor_.finishBlock(*queuedMain_, profile.voicesAudioThread);
    // Rendered where the bank was queued the block is in place already;
    // elsewhere the queued chunk is the caller's scratch for this block
    // only: its storage changes places with main's rather than its samples
    // being copied.
    if (&main != queuedMain_) {
        if (main.canSwapStorage(*queuedMain_))
            main.swapStorage(*queuedMain_);
        else
            main.copyChannel(0, *queuedMain_, 0);
    }
    queuedMain_ = nullptr;
    profile.voiceBlocksOnAudioThread.add(1);
    releaseProgress_ = mainGovernor_.releaseProgress();
}

void NoteGenerator::runAway(SampleChunk& main, SampleChunk& second, SampleChunk& mix, double lastMain,
                            double lastSecond) noexcept {
    // The warning shows the values that ran away, given before the outputs
    // are silenced.
    main.clearChannel(0);
    second.clearChannel(0);
    mix.clearChannel(0);
    secondSilent_ = true;
    if (!gRunawayWarned.exchange(true))
        warningNotice("Voice %d (key %d) ran out of control (%g, %g after %u samples) and was silenced.", voiceIndex_,
                      key_, lastMain, lastSecond, samplesRendered_);
    // The worker may be rendering the main bank ahead: its render lock keeps
    // the bank whole while it is emptied.
    if (!renderAlone) renderLock_.lock();
    mainGovernor_.silence();
    if (!renderAlone) renderLock_.unlock();
    releaseGovernor_.silence();
    releaseSoundActive_ = false;
    releaseSoundEnabled_ = false;
    keyReleasePosition_ = -1;
    setFinished(true);
}

inline bool NoteGenerator::quietBlock(float contact) const noexcept {
    // No attack, re-strike fade, damper decay of the second, final decay,
    // key release or release sound, displacement gain or felt noise, and no
    // rms due: each would take a step of the full form.
    return quietBlocks_ && secondFinished_ && felt_.restsAt(contact) && !restrikeFade_.active &&
           restrikeFade_.gain == 1.0f && !finalDecay_.active && finalDecay_.gain == 1.0f && rmsCountdown_ != 0 &&
           !displaced_ && !(keyReleasePosition_ >= 0 && keyReleaseCount_ - keyReleasePosition_ >= 4) &&
           !(releaseSoundActive_ && releaseGovernor_.partialCount() > 0);
}

bool NoteGenerator::render(SampleChunk& main, SampleChunk& second, SampleChunk& mix, bool nonBlocking) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 1084, main.channels() == 1 && second.channels() == 1);
    const int frames = main.frames();
    QNDL_SPEC_ASSERT(kAssertSource, 1095, frames % 16 == 0);
    QNDL_SPEC_ASSERT(kAssertSource, 1096, !finished());
    const unsigned ready = filled_.load(std::memory_order_acquire);
    const unsigned n = static_cast<unsigned>(frames);

    // 2. The main bank: a block ready from the worker, or computed now.
    // Alone (no worker thread), the ring stays as it is and nobody else
    // takes the render lock: the block is computed without it.
    const bool alone = renderAlone;
    if (queuedMain_ != nullptr) {
        takeQueuedBlock(main);
    } else if (ready == 0 || !popReadyBlock(main)) {
        if (!alone) {
            if (!renderLock_.tryLock()) {
                if (nonBlocking) return false;
                renderLock_.lock();
            }
            // The render lock orders these for the worker, which reads the
            // flag again under the lock; without it the flag is only a hint.
            busy_.store(true, std::memory_order_relaxed);
        }
        if (alone || !popReadyBlock(main)) {
            handStateToGovernor();
            main.clearChannel(0);
            RenderProfile& profile = renderProfile();
            mainGovernor_.processBlock(main, profile.voicesAudioThread);
            profile.voiceBlocksOnAudioThread.add(1);
            releaseProgress_ = mainGovernor_.releaseProgress();
            QNDL_SPEC_ASSERT(kAssertSource, 1137, reserved_.load() == 0);
        }
        if (!alone) {
            busy_.store(false, std::memory_order_release);
            renderLock_.unlock();
        }
    }

    // 3. Out-of-control guard.
    const float last = main.at(0, frames - 1);
    if (!std::isfinite(last) || std::fabs(last) >= kRunawayLevel) {
        runAway(main, second, mix, last, second.at(0, frames - 1));
        return true;
    }

    // The felt's contact (step 6) and the final decay a note too long takes
    // (step 12), which the steps before them leave as they are.
    float contact = restruck_ ? 1.0f : damperLevel_;
    if (keyHeld_.load() && altMode_) contact = 1.0f;
    if (maxDurationSamples_ > 0 && samplesRendered_ > maxDurationSamples_) finalDecay_.active = true;
    float* m = main.channel(0);
    float* s = second.channel(0);
    float* x = mix.channel(0);

    // A quiet block: the steps below come down to the output gains and the
    // shaping over a silent second, in the one pass they would take there.
    if (quietBlock(contact)) {
        secondSilent_ = true;
        // The second's last sample, 0 times its gain: a zero unless the
        // gain is not finite (known since the note's start).
        bool loud;
        if (sendBuses != nullptr && secondGainFinite_) {
            // The same pass with the sends in it: it cannot run away below.
            // The pass rampGainShapeAndSend would pick, kept for the note.
            static constexpr VoiceOutputRamps kNone{};
            const VoiceSends sends = voiceSendsInto(*this, *sendBuses);
            const unsigned passFor = 2 * n + (sends.body != nullptr ? 1u : 0u);
            if (quietPassFor_ != passFor) {
                quietPass_ = voice_mix_kernels::plainSendPass(n, sends.body != nullptr);
                quietPassFor_ = passFor;
            }
            float unused;
            loud = quietPass_(out_, kNone, m, s, sends, n, kSilence, unused);
            sendsTaken = true;
        } else {
            loud = out_.gainAndShapeSilentSecond(m, s, x, n, kSilence);
        }
        if (!secondGainFinite_) {
            runAway(main, second, mix, last, 0.0f * out_.secondGain);
            return true;
        }
        --rmsCountdown_;
        if (!loud) endOnSilence();
        samplesRendered_ += n;
        return true;
    }

    // 4. Second output: the attack until it is done.
    if (!secondFinished_) {
        attack_.render(second, samplesRendered_);
        if (allWithin(second, kSilence) || damperDecay_.gain < damperDecay_.floorGain) {
            secondFinished_ = true;
        }
    }
    // A finished second is zeros: nothing below reads it before step 9, so
    // the one-pass output mix takes it as zeros unread and writes it in
    // full, and the other passes clear it first. Zeros stay zeros through
    // the gains, ramps and shaping; only the key-release recording and the
    // release sound add to a finished second.
    secondSilent_ = secondFinished_;

    // 6. Felt noise.
    felt_.process(main, contact);

    // 7. Re-strike fade of the main output and 8. damper decay of the
    // second: their ramps are taken here and applied with the gains below.
    VoiceOutputRamps ramps;
    if (restrikeFade_.active) {
        ramps.main = {restrikeFade_.gain, restrikeFade_.step, true};
        restrikeFade_.gain *= std::pow(restrikeFade_.step, static_cast<float>(n));
        restrikeFade_.elapsed += n;
        if (restrikeFade_.elapsed > restrikeFade_.length) restrikeFade_.active = false;
    } else if (restrikeFade_.gain != 1.0f) {
        ramps.main = {restrikeFade_.gain, 1.0f, true};
    }
    if (!secondFinished_ && (damperDecay_.active || damperDecay_.gain != 1.0f)) {
        ramps.second = {damperDecay_.gain, damperDecay_.step, true};
        damperDecay_.gain *= std::pow(damperDecay_.step, static_cast<float>(n));
    }

    const VoiceOutputMix& out = out_;

    // 9.-17. With no release sound or displacement gain sounding and the key
    // release (if any) for the whole block, the ramps, the output gains, the
    // key release, the final decay, the rms's sums when due and the final
    // mix run in one pass.
    const bool keyReleaseSounding = keyReleasePosition_ >= 0 && keyReleaseCount_ - keyReleasePosition_ >= 4;
    const bool keyReleaseWhole =
        keyReleaseSounding && static_cast<unsigned>(keyReleaseCount_ - keyReleasePosition_) >= n;
    const bool releaseSounding = releaseSoundActive_ && releaseGovernor_.partialCount() > 0;
    const bool displaced = displaced_;
    if (finalDecay_.active || finalDecay_.gain != 1.0f) {
        ramps.both = {finalDecay_.gain, finalDecay_.active ? finalDecay_.step : 1.0f, true};
        if (finalDecay_.active) finalDecay_.gain *= std::pow(finalDecay_.step, static_cast<float>(n));
        if (finalDecay_.gain < 1e-10f) finalDecay_.gain = 0.0f;
    }
    if ((!keyReleaseSounding || keyReleaseWhole) && !releaseSounding && !displaced) {
        double squares = 0.0;
        if (rmsCountdown_ == 0) ramps.squares = &squares;
        if (keyReleaseSounding) {
            ramps.secondAdd = keyReleaseSamples_ + keyReleasePosition_;
            ramps.secondAddGain = keyReleaseGain_ * keyReleaseLevel_;
            keyReleasePosition_ += static_cast<int>(n);
            secondSilent_ = false;
        }
        const float lastMain = m[n - 1];
        float lastSecond = 0.0f;
        // A silent second with nothing added and gains of at most 1 after
        // a finite one stays a zero: the block cannot run away after the
        // pass, so the pass may add into the sends itself.
        const bool sendHere = sendBuses != nullptr && secondFinished_ && !keyReleaseSounding &&
                              std::isfinite(out.secondGain) &&
                              (!ramps.both.on || (ramps.both.gain <= 1.0f && ramps.both.step <= 1.0f));
        bool loud;
        if (sendHere) {
            loud = out.rampGainShapeAndSend(m, s, voiceSendsInto(*this, *sendBuses), n, kSilence, ramps, lastSecond);
            sendsTaken = true;
        } else {
            loud = out.rampGainAndShape(m, s, x, n, kSilence, ramps, secondFinished_, lastSecond);
        }
        // A second output that ran away ends the voice like a main one.
        if (!std::isfinite(lastSecond) || std::fabs(lastSecond) >= 100.0f) {
            runAway(main, second, mix, lastMain, lastSecond);
            return true;
        }
        // 14. rms for the voice stealing, every 17th block.
        if (rmsCountdown_ != 0) {
            --rmsCountdown_;
        } else {
            rmsCountdown_ = 16;
            rms_ = static_cast<float>(std::sqrt(squares / frames));
        }
        if (!loud) endOnSilence();
        samplesRendered_ += n;
        return true;
    }

    if (ramps.main.on) voice_mix_kernels::applyRamp(m, n, ramps.main);
    if (ramps.second.on) voice_mix_kernels::applyRamp(s, n, ramps.second);
    if (secondFinished_) second.clearChannel(0);
    if (keyReleaseSounding || releaseSounding) secondSilent_ = false;

    // 9. Output gains and the key-release recording.
    for (unsigned i = 0; i < n; ++i) {
        m[i] *= out.mainGain;
        s[i] *= out.secondGain;
    }
    if (keyReleaseSounding) {
        const unsigned count = std::min(static_cast<unsigned>(keyReleaseCount_ - keyReleasePosition_), n) & ~3u;
        const float g = keyReleaseGain_ * keyReleaseLevel_;
        const float* r = keyReleaseSamples_ + keyReleasePosition_;
        for (unsigned i = 0; i < count; ++i) s[i] += g * r[i];
        keyReleasePosition_ += static_cast<int>(count);
    }

    // 10. Release sound.
    if (releaseSounding) {
        releaseBlock_.clear();
        releaseGovernor_.render(releaseBlock_, renderProfile().voicesAudioThread);
        const float* r = releaseBlock_.channel(0);
        for (unsigned i = 0; i < n; ++i) s[i] += r[i];
    }

    // 11. Displacement-dependent gain.
    if (displaced) {
        for (unsigned i = 0; i < n; ++i) {
            integral_ += m[i];
            const float a = integral_ * displacementScale_, a2 = a * a;
            m[i] = m[i] * (a2 + 1.0f) / (a2 / asymptote2_ + 1.0f);
        }
    }

    // 12.-13. Final decay.
    if (ramps.both.on) {
        voice_mix_kernels::applyRamp(m, n, ramps.both);
        voice_mix_kernels::applyRamp(s, n, ramps.both);
    }

    // A second output that ran away ends the voice like a main one.
    const float lastSecond = s[n - 1];
    if (!std::isfinite(lastSecond) || std::fabs(lastSecond) >= 100.0f) {
        runAway(main, second, mix, m[n - 1], lastSecond);
        return true;
    }

    // 14. rms for the voice stealing.
    if (rmsCountdown_ != 0) {
        --rmsCountdown_;
    } else {
        rmsCountdown_ = 16;
        rms_ = static_cast<float>(std::sqrt((main.sumOfSquares() + second.sumOfSquares()) / frames));
    }

    // 15. End of voice.
    if (allWithin(main, kSilence) && allWithin(second, kSilence)) endOnSilence();
    samplesRendered_ += n;

    // 17. Final mix with the waveshaper.
    out.shape(m, s, x, n);
    return true;
}

void NoteGenerator::endOnSilence() noexcept {
    if (finalDecay_.active || restruck_) {
        setFinished(true);
    } else if (keyReleasePosition_ >= 0 && keyReleaseCount_ - keyReleasePosition_ < 4 &&
               (!releaseSoundEnabled_ || (releaseSoundActive_ && releaseGovernor_.partialCount() == 0))) {
        setFinished(true);
    }
}

bool NoteGenerator::renderAhead(unsigned frames, int threadIndex) noexcept {
    if (reserved_.load() >= kRingBlocks || busy_.load()) return false;
    if (!renderLock_.tryLock()) return false;
    const unsigned hold = holdAt_.load(std::memory_order_relaxed);
    const bool held = hold != 0 && mainGovernor_.samplesRendered() >= hold;
    if (enabled_.load() && !busy_.load() && !finished() && !held) {
        busy_.store(true);
        ringLock_.lock();
        QNDL_SPEC_ASSERT(kAssertSource, 1045, filled_.load() == reserved_.load());
        const unsigned slot = (readIndex_.load() + filled_.load()) % kRingBlocks;
        reserved_.store(reserved_.load() + 1);
        ringLock_.unlock();
        SampleChunk& chunk = ring_[slot];
        const bool fits = chunk.frames() == static_cast<int>(frames) && chunk.channels() == 1;
        if (fits) {
            chunk.clear();
            RenderProfile& profile = renderProfile();
            const int worker = std::clamp(threadIndex, 0, RenderProfile::kWorkerThreads - 1);
            mainGovernor_.processBlock(chunk, profile.voicesWorker[worker]);
        }
        ringLock_.lock();
        if (fits)
            filled_.store(filled_.load() + 1, std::memory_order_release);
        else
            reserved_.store(reserved_.load() - 1);
        QNDL_SPEC_ASSERT(kAssertSource, 1070, filled_.load() == reserved_.load());
        ringLock_.unlock();
        busy_.store(false);
        renderLock_.unlock();
        return fits;
    }
    renderLock_.unlock();
    return false;
}

}  // namespace qndl
