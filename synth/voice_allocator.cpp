// SPDX-License-Identifier: GPL-3.0-or-later
// Voices of the synthesis manager: the pool, note on with re-strikes, voice
// allocation and stealing, the voice rendering of an internal block and
// the stop and reset operations.
#include "synth/voice_allocator.h"

#include "bas/notices.h"
#include "dsp/vector_ops.h"
#include "model/piano_model.h"
#include "synth/engine_warnings.h"
#include "synth/render_profile.h"
#include "synth/engine_stages.h"
#include "synth/synth_manager.h"
#include "synth/synth_worker.h"
#include "synth/voice/voice_sends.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace qndl {

namespace {
inline constexpr const char* kAssertSource = "manager";
inline constexpr const char* kNoteListSource = "frrbmp";
// A voice younger than this (seconds) is never stolen.
constexpr float kStealMinimumAge = 0.1f;
}  // namespace

NoteGeneratorPool::NoteGeneratorPool(const VoiceFactory& factory, int voiceCount) {
    all_.reserve(static_cast<size_t>(voiceCount));
    for (int i = 0; i < voiceCount; ++i) {
        std::unique_ptr<GeneratorBase> voice = factory(i);
        QNDL_ASSERT(voice != nullptr);
        all_.push_back(voice.get());
        bag_.add(voice.release());
    }
}

void SynthManager::unlinkVoice(KeyRecord& key, GeneratorBase* voice) noexcept {
    GeneratorBase** link = &key.voices;
    while (*link != nullptr && *link != voice) link = &(*link)->nextVoice;
    QNDL_ASSERT(*link == voice);
    *link = voice->nextVoice;
    voice->nextVoice = nullptr;
    --key.voiceCount;
    keyPasses_[static_cast<size_t>(&key - keys_.data())].settled = false;
}

void SynthManager::retireVoice(GeneratorBase* voice) noexcept {
    voice->kill();
    pool_.bag().release(voice);
}

GeneratorBase* SynthManager::allocateVoice() noexcept {
    if (AbstractVoice* free = pool_.bag().acquire()) return static_cast<GeneratorBase*>(free);
    raiseEngineWarning(EngineWarning::kNotEnoughVoices);
    KeyRecord* oldestKey = nullptr;
    GeneratorBase* oldest = nullptr;
    for (KeyRecord& key : keys_) {
        GeneratorBase* last = key.voices;
        if (last == nullptr) continue;
        while (last->nextVoice != nullptr) last = last->nextVoice;
        if (oldest == nullptr || last->samplesRendered() > oldest->samplesRendered()) {
            oldest = last;
            oldestKey = &key;
        }
    }
    QNDL_SPEC_ASSERT(kAssertSource, 1015, oldest != nullptr);
    unlinkVoice(*oldestKey, oldest);
    retireVoice(oldest);
    AbstractVoice* voice = pool_.bag().acquire();
    QNDL_SPEC_ASSERT(kAssertSource, 1019, voice != nullptr);
    return static_cast<GeneratorBase*>(voice);
}

void SynthManager::noteOn(int k, int channel, float velocity, float strikePoint, const PianoModel* model) noexcept {
    DetailTiming timing(renderProfile().noteStarts);
    KeyRecord& key = keys_[static_cast<size_t>(k)];
    key.lastVelocity = velocity;
    GeneratorBase* voice = allocateVoice();

    NoteStart start;
    GeneratorBase* previous = nullptr;
    for (GeneratorBase* v = key.voices; v != nullptr; v = v->nextVoice)
        if (v->channel() == channel) {
            previous = v;
            break;
        }
    const float window = limits_.restrikeWindow;
    const bool sustainDown = controllers_.sustain > sustainThreshold_;
    if (previous != nullptr && previous->samplesRendered() > 0 &&
        static_cast<float>(previous->samplesRendered()) < window * engineRate_ && velocity <= previous->velocity() &&
        (sustainDown || previous->releaseProgress() != 0.0f)) {
        start.restrike = true;
        start.timeSincePrevious = static_cast<float>(previous->samplesRendered()) / engineRate_;
        const float share = (window - start.timeSincePrevious) / window;
        start.restrikeAmount = share * share;
        if (!sustainDown) start.restrikeAmount *= std::max(0.0f, 1.0f - previous->releaseProgress());
        start.previousVelocity = previous->velocity();
    }

    QNDL_SPEC_ASSERT(kAssertSource, 1123, channel >= 0 && channel < engine_limits::kMidiChannels);
    QNDL_SPEC_ASSERT(kNoteListSource, 372, static_cast<size_t>(k) < model->notes.size());
    start.model = &model->notes[static_cast<size_t>(k)];
    start.random = &random_;
    start.keyRandom = &key.noteRandom;
    start.velocity = velocity;
    start.softPedal = controllers_.soft;
    start.pitchCents = controllers_.pitchBend[static_cast<size_t>(channel)];
    // Clamped to [0.001, 0.5]; a value that is not a number takes the low end.
    start.strikePoint = strikePoint > 0.001f ? std::min(strikePoint, 0.5f) : 0.001f;
    start.channel = channel;
    // The string struck again keeps its tuning (the newest voice on the
    // channel while it still sounds).
    GeneratorBase* sounding = previous != nullptr && !previous->finished() ? previous : nullptr;
    start.sounding = sounding;
    voice->foldFrom = nullptr;
    voice->foldAt = voice->foldFromAt = voice->holdAsOlder = 0;
    voice->start(start);
    if (voice->finished()) {
        retireVoice(voice);
        return;
    }
    voice->startDelay = 0;
    linkSlot(key, channel);
    voice->nextVoice = key.voices;
    key.voices = voice;
    ++key.voiceCount;
    checkKeyLists(key);

    GeneratorBase* candidate = nullptr;
    unsigned older = 0;
    for (GeneratorBase* v = voice->nextVoice; v != nullptr; v = v->nextVoice) {
        if (v->channel() != channel) continue;
        v->beginRestrikeFade();
        candidate = pickStealCandidate(candidate, v);
        ++older;
        if (candidate == nullptr && older == limits_.sameChannelLimit) candidate = v;
    }
    if (older >= limits_.sameChannelLimit && candidate != nullptr) candidate->beginFinalDecay();
    if (restrikeFolding_ && sounding != nullptr) planRestrikeFold(*voice, *sounding);

    if (pool_.inUseCount() > limits_.voiceCap) stealOneVoice();
    worker_->wake();
}

GeneratorBase* SynthManager::pickStealCandidate(GeneratorBase* current, GeneratorBase* candidate) const noexcept {
    if (candidate == nullptr || candidate->isInFinalDecay() ||
        static_cast<float>(candidate->samplesRendered()) < kStealMinimumAge * engineRate_)
        return current;
    if (current == nullptr) return candidate;
    auto priority = [this](const GeneratorBase* v) {
        const KeyRecord& key = keys_[static_cast<size_t>(v->modelIndex())];
        return ((108.0f - static_cast<float>(v->key())) / 127.0f + v->velocityGain() + v->rms()) /
               static_cast<float>(std::max<std::uint32_t>(key.voiceCount, 1));
    };
    return priority(candidate) < priority(current) ? candidate : current;
}

void SynthManager::stealOneVoice() noexcept {
    if (pool_.inUseCount() == 0) return;
    GeneratorBase* candidate = nullptr;
    for (KeyRecord& key : keys_)
        for (GeneratorBase* v = key.voices; v != nullptr; v = v->nextVoice)
            candidate = pickStealCandidate(candidate, v);
    if (candidate == nullptr) return;
    QNDL_SPEC_ASSERT(kAssertSource, 994, !candidate->isInFinalDecay());
    candidate->beginFastDecay();
}

void SynthManager::checkMixShapes() const noexcept {
    // The shapes mixVoice and the voices' sends take for granted; they
    // change only between blocks.
    const EngineStages& stages = *stages_;
    const int frames = scratch_[0].frames();
    for (size_t i = 0; i < 3; ++i) QNDL_ASSERT(scratch_[i].channels() == 1 && scratch_[i].frames() == frames);
    QNDL_ASSERT(voiceBus_.channels() == 1 && micSourceBus_.channels() == 1);
    QNDL_ASSERT(voiceBus_.frames() == frames && micSourceBus_.frames() == frames);
    if (!stages.groupMode) return;
    QNDL_ASSERT(stages.groups >= 1);
    for (int g = 0; g < stages.groups; ++g) {
        const SourceGroup& board = stages.boards[static_cast<size_t>(g)];
        QNDL_ASSERT(board.direct.channels() == 1 && board.reflected.channels() == 1);
        QNDL_ASSERT(board.direct.frames() == frames && board.reflected.frames() == frames);
    }
}

inline void SynthManager::mixVoice(const GeneratorBase& voice, const SampleChunk& main,
                                   const VoiceSendBuses& buses) noexcept {
    KeyRecord& key = keys_[static_cast<size_t>(voice.modelIndex())];
    EngineStages& stages = *stages_;
    const SampleChunk& second = scratch_[1];
    const SampleChunk& mix = scratch_[2];
    // The attack and release sound reaches each output after the key's delay.
    if (stages.groupMode) {
        // Only the second output feeds the key's delay here. A silent one is
        // left out: the delay's block is zeroed when nothing writes it, and
        // every reader adds onto a sum that starts at zero, so the output
        // keeps its bits; a delay nothing feeds runs dry and is passed by.
        if (!voice.secondSilent()) {
            key.directDelay.add(second);
            keyPasses_[static_cast<size_t>(voice.modelIndex())].delaysFed = true;
            delayingKeys_.insert(static_cast<size_t>(voice.modelIndex()));
        }
        // The string sound goes to every board: its direct share at the
        // normalised weight, its reflections at the raw one. Both shares of
        // a board in one pass (the sends are mono); the first board's and
        // the buses' in one pass over the string sound and the mix.
        for (int g = 1; g < stages.groups; ++g) {
            SourceGroup& board = stages.boards[static_cast<size_t>(g)];
            vops::addScaledPair(board.direct.channel(0), voice.sendWeight(g), board.reflected.channel(0),
                                voice.rawSendWeight(g), main.channel(0), static_cast<size_t>(main.frames()));
        }
    } else {
        // The attack, then the string sound's direct share, in one pass.
        key.directDelay.addSumScaled(second, main, stages.levelGains[0]);
        key.bodyDelay.addScaled(main, voice.rawSendWeight(0));
        keyPasses_[static_cast<size_t>(voice.modelIndex())].delaysFed = true;
        delayingKeys_.insert(static_cast<size_t>(voice.modelIndex()));
    }
    // Both sends in one pass over the mix (the buses and the mix are mono);
    // a voice that sends nothing into the body (the pianos) only feeds the
    // bank: the same sums, but for the sign of a zero. A voice whose output
    // pass made the first board's and the buses' sends has left mix as it was.
    if (voice.sendsTaken) {
        QNDL_ASSERT(stages.groupMode);
    } else {
        const size_t frames = static_cast<size_t>(mix.frames());
        const VoiceSends s = voiceSendsInto(voice, buses);
        if (stages.groupMode)
            vops::addScaledPairs(s.direct, s.directGain, s.reflected, s.reflectedGain, main.channel(0), s.bus,
                                 s.busGain, s.body, s.bodyGain, mix.channel(0), frames);
        else if (s.body != nullptr)
            vops::addScaledPair(s.bus, s.busGain, s.body, s.bodyGain, mix.channel(0), frames);
        else
            vops::addScaled(s.bus, mix.channel(0), s.busGain, frames);
    }
    // The key's share of the bank's excitation (from the voice's own rms,
    // which it measures every few blocks) and the sends of its string
    // sound, which the bank's answer takes back to the outputs.
    if (stages.resonanceOff) return;
    KeyAnswerRoute& route = answerRoutes_[static_cast<size_t>(voice.modelIndex())];
    const float level = voice.resonanceSend() * voice.rms();
    route.blockExcitation += level * level;
    routedKeys_.insert(static_cast<size_t>(voice.modelIndex()));
    answerFed_ = answerFed_ || route.blockExcitation > 0.0f;
    route.bodySend = voice.sympatheticSend();
    std::memcpy(route.direct, voice.sendWeights(), sizeof(route.direct));
    std::memcpy(route.reflected, voice.rawSendWeights(), sizeof(route.reflected));
}

namespace {
// A restrike folds once the new blow's fade-in and the older voice's
// re-strike fade (50 ms) are over; at least this long after the strike.
constexpr float kFoldDelaySeconds = 0.06f;
// Blocks a voice may have rendered ahead (its ring) and one more.
constexpr unsigned kFoldDelayBlocks = 9;

// The earlier of the two holds a voice has (0: none).
unsigned earlierHold(unsigned a, unsigned b) noexcept { return a == 0 ? b : b == 0 ? a : std::min(a, b); }
}  // namespace

void SynthManager::planRestrikeFold(GeneratorBase& voice, GeneratorBase& older) noexcept {
    // The fold takes place between blocks at a sample of the music fixed
    // now, later than any block the worker may already have rendered ahead
    // of either voice, and the worker renders neither past it: the audio
    // thread finds both there with nothing ahead, with or without a worker.
    const unsigned block = static_cast<unsigned>(mainBus_.frames());
    const auto wanted = static_cast<unsigned>(std::ceil(kFoldDelaySeconds * engineRate_));
    const unsigned delay = std::max((wanted + block - 1) / block * block, kFoldDelayBlocks * block);
    voice.foldFrom = &older;
    voice.foldAt = delay;
    voice.foldFromAt = older.samplesRendered() + delay;
    voice.holdAheadAt(delay);
    older.holdAsOlder = voice.foldFromAt;
    older.holdAheadAt(earlierHold(older.foldFrom != nullptr ? older.foldAt : 0, older.holdAsOlder));
}

void SynthManager::foldRestrikes(GeneratorBase& voice, bool alone) noexcept {
    const unsigned at = voice.samplesRendered();
    bool changed = false;
    // A newer voice that was to take this one over is gone.
    if (voice.holdAsOlder != 0 && at > voice.holdAsOlder) {
        voice.holdAsOlder = 0;
        changed = true;
    }
    if (voice.foldFrom != nullptr && at >= voice.foldAt) {
        GeneratorBase* older = voice.foldFrom;
        // Still the same note: an older voice of this key and channel, at
        // the sample planned.
        bool found = false;
        for (GeneratorBase* v = voice.nextVoice; v != nullptr && !found; v = v->nextVoice) found = v == older;
        if (found && at == voice.foldAt && older->channel() == voice.channel() &&
            older->samplesRendered() == voice.foldFromAt && older->holdAsOlder == voice.foldFromAt) {
            voice.renderAlone = older->renderAlone = alone;
            (void)voice.absorb(*older);
            older->holdAsOlder = 0;
            older->holdAheadAt(older->foldFrom != nullptr ? older->foldAt : 0);
        }
        voice.foldFrom = nullptr;
        voice.foldAt = voice.foldFromAt = 0;
        changed = true;
    }
    if (changed) voice.holdAheadAt(earlierHold(voice.foldFrom != nullptr ? voice.foldAt : 0, voice.holdAsOlder));
}

void SynthManager::renderVoices() noexcept {
    renderList_.clear();
    const unsigned block = static_cast<unsigned>(mainBus_.frames());
    const unsigned inUse = pool_.inUseCount();
    const bool alone = workerless_.load(std::memory_order_acquire);
    for (unsigned i = 0; i < inUse; ++i) {
        GeneratorBase* voice = pool_.inUse(i);
        if (voice->startDelay >= block) {
            voice->startDelay -= block;
            continue;
        }
        if (voice->foldFrom != nullptr || voice->holdAsOlder != 0) foldRestrikes(*voice, alone);
        renderList_.push_back(voice);
    }
    QNDL_SPEC_ASSERT(kAssertSource, 1452, renderList_.capacity() == engine_limits::kVoiceCount);
    // The list and its length as locals: nothing the voices do touches
    // them (the list is emptied again below).
    GeneratorBase** const list = renderList_.data();
    size_t listed = renderList_.size();
    // Alone, the voices' main banks render first, together: small banks
    // share their passes over the frames. Each voice's bank sees what its
    // render would have given it (the voices are independent, and nothing
    // below changes another voice's pitch, damper or partials before its
    // render), so every sum stays the same.
    if (alone && bankBatching_) {
        QNDL_ASSERT(listed <= voiceMains_.size());
        SampleChunk* const mains = voiceMains_.data();
        for (size_t i = 0; i < listed; ++i) {
            list[i]->renderAlone = true;
            // A voice renders the rest of its block in the chunk its bank
            // was queued with: its main output stays where the bank wrote it.
            renderMains_[i] = list[i]->queueMainBank(mains[i], bankBatch_) ? &mains[i] : nullptr;
        }
        bankBatch_.run();
    } else {
        std::fill_n(renderMains_.begin(), listed, nullptr);
    }

    if (listed != 0) checkMixShapes();
    // With the restart fade steady at 1 nothing comes between a voice's
    // render and its mix: in source groups its output pass may then make
    // the first board's and the buses' sends itself, the adds mixVoice
    // would make, in the same order.
    // The fade is a copy per voice: it stays as it is through the loop.
    const bool fading = !restartFade_.isSteady() || restartFade_.current() != 1.0f;
    const bool passSends = stages_->groupMode && !fading;
    // Outside source groups there is no first board to send to.
    VoiceSendBuses buses{nullptr, nullptr, voiceBus_.channel(0), micSourceBus_.channel(0)};
    if (stages_->groupMode) {
        buses.direct = stages_->boards[0].direct.channel(0);
        buses.reflected = stages_->boards[0].reflected.channel(0);
    }
    const size_t keyCount = keys_.size();
    while (listed != 0) {
        // Round robin from the previous pick; every listed voice renders
        // once, and a voice the worker holds is retried after the others.
        const size_t n = listed;
        const size_t at = renderPick_ < n ? renderPick_ : renderPick_ % n;
        GeneratorBase* voice = list[at];
        QNDL_SPEC_ASSERT(kAssertSource, 1479,
                         voice->modelIndex() >= 0 && static_cast<size_t>(voice->modelIndex()) < keyCount);
        voice->renderAlone = alone;
        voice->sendBuses = passSends ? &buses : nullptr;
        voice->sendsTaken = false;
        SampleChunk& main = renderMains_[at] != nullptr ? *renderMains_[at] : scratch_[0];
        const bool rendered = voice->render(main, scratch_[1], scratch_[2], n > 1);
        voice->sendBuses = nullptr;
        if (!rendered) {
            renderPick_ = static_cast<std::uint32_t>(at + 1);
            continue;
        }
        if (fading) {
            // Each output from a copy of the fade, so every voice sees one ramp.
            ParamSmoother mainFade = restartFade_;
            ParamSmoother secondFade = restartFade_;
            main.applyGain(mainFade);
            scratch_[1].applyGain(secondFade);
        }
        list[at] = list[n - 1];
        renderMains_[at] = renderMains_[n - 1];
        listed = n - 1;
        renderPick_ = static_cast<std::uint32_t>(at);
        mixVoice(*voice, main, buses);
        if (voice->finished()) {
            unlinkVoice(keys_[static_cast<size_t>(voice->modelIndex())], voice);
            retireVoice(voice);
        }
    }
    renderList_.clear();
    // The worker computes the next blocks of the voices still sounding.
    worker_->wake();
}

void SynthManager::readKeyDelays() noexcept {
    keyDelayBus_.clear();
    const auto block32 = static_cast<std::uint32_t>(mainBus_.frames());
    // Outside source groups the keys' body delays feed the first board's
    // reflections.
    SampleChunk* reflections = stages_->groupMode ? nullptr : &stages_->boards[0].reflected;
    // Only keys fed this block or with a tail left have taps to read; a key
    // whose delays have run dry leaves the set until it is fed again.
    delayingKeys_.forEach([&](size_t k) {
        KeyPassState& pass = keyPasses_[k];
        KeyRecord& key = keys_[k];
        if (pass.delaysFed) {
            pass.delayTail = key.delayReach();
            pass.delaysFed = false;
        }
        if (pass.delayTail != 0) {
            if (key.directDelay.hasTaps()) key.directDelay.readTaps(keyDelayBus_, true);
            if (reflections != nullptr && key.bodyDelay.hasTaps()) key.bodyDelay.readTaps(*reflections, true);
            pass.delayTail -= std::min(pass.delayTail, block32);
        }
        if (pass.delayTail == 0) delayingKeys_.erase(k);
    });
}

void SynthManager::collectLiveKeys() noexcept {
    delayingKeys_.clear();
    routedKeys_.clear();
    for (size_t k = 0; k < keyPasses_.size(); ++k) {
        if (keyPasses_[k].delaysFed || keyPasses_[k].delayTail != 0) delayingKeys_.insert(k);
        if (answerRoutes_[k].excitation != 0.0f || answerRoutes_[k].blockExcitation != 0.0f) routedKeys_.insert(k);
    }
}

void SynthManager::stopAllVoices() noexcept {
    for (KeyRecord& key : keys_) {
        key.resetSlots();
        while (GeneratorBase* voice = key.voices) {
            unlinkVoice(key, voice);
            retireVoice(voice);
        }
    }
    resetProcessingState();
    restartRandomStreams();
    // With no voice left the engine is at rest, as a fresh one: no denormal
    // guard feeds the stages until the next event, and the meter forgets
    // the last sound.
    silentSamples_ = kSilentAtRest;
    std::fill(std::begin(meterMax_), std::end(meterMax_), 0.0f);
    std::fill(std::begin(meterMin_), std::end(meterMin_), 0.0f);
    meterFrames_ = 0;
    outputLevel_ = 0.0f;
}

void SynthManager::restartRandomStreams() noexcept {
    for (KeyRecord& key : keys_) key.noteRandom.reseed(noteStartSeed(key.midiNote));
    velocityDither_.reseed(kVelocityDitherSeed);
    // The strike point's and the samples' random ranges: the generator's
    // start state, word by word.
    random_.s1 = 0x1745d12du;
    random_.s2 = 0x249248edu;
    random_.s3 = 0x333332f9u;
}

void SynthManager::resetProcessingState() noexcept {
    readPosition_ = 0;
    output_->clear();
    for (size_t k = 0; k < keyPasses_.size(); ++k) wakeKey(k);
    advanceTime(0.0f);
    for (KeyAnswerRoute& route : answerRoutes_) route = KeyAnswerRoute{};
    answerFed_ = false;
    mixer_.reset();
    stages_->reset();
    for (KeyRecord& key : keys_) {
        key.directDelay.reset();
        key.bodyDelay.reset();
    }
    for (KeyPassState& pass : keyPasses_) {
        pass.delayTail = 0;
        pass.delaysFed = false;
    }
    collectLiveKeys();
    controllers_.pitchBend.fill(0.0f);
    controllers_.globalPitchBend = 0.0f;
    controllers_.wahPedal = 0.0f;
    stealCountdown_ = 0;
}

}  // namespace qndl
