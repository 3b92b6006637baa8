// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesis manager's configuration from a parameter set and a new
// model, and the status it publishes for the editor. The microphone, body
// and room renderers and the source groups are configured with the other
// stages; every key reaches each output source after its own delay.
#include "bas/cpu_info.h"
#include "bas/notices.h"
#include "model/piano_model.h"
#include "params/engine/engine_settings.h"
#include "params/engine/engine_status.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "synth/engine_stages.h"
#include "synth/voice_allocator.h"
#include "synth/synth_manager.h"
#include "synth/synth_worker.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {
inline constexpr const char* kAssertSource = "manager";
// Master volume glides at 60 dB per second, for at most 1 s.
constexpr float kVolumeGlideDbPerSecond = 60.0f;
}  // namespace

void SynthManager::configureBuffers(int blockSize, int sources, int hostChannels) {
    const int s = std::max(sources, 1);
    voiceBus_.resize(1, blockSize);
    micSourceBus_.resize(1, blockSize);
    for (SampleChunk& chunk : scratch_) chunk.resize(1, blockSize);
    voiceMains_.resize(engine_limits::kVoiceCount);
    for (SampleChunk& chunk : voiceMains_) chunk.resize(1, blockSize);
    bankBatch_.reserve(engine_limits::kVoiceCount);
    mainBus_.resize(s, blockSize);
    keyDelayBus_.resize(s, blockSize);
    hostChannels_.resize(hostChannels, blockSize);
    output_ = &hostChannels_;
    outputSources_ = sources;
    readPosition_ = 0;
}

void SynthManager::updateFromParams(const Param& params, const SampleSet& samples, const PianoModel& model) {
    const EngineSettings& settings = params.engineSettings();
    const UserValues& user = params.userValues();
    const InstrumentData* instrument = params.instrumentData();

    // 1. Model, block size, rates, note range, mapping, voice caps, curves.
    model_ = &model;
    const int b = settings.blockSize;
    QNDL_ASSERT(b > 0 && b % 16 == 0);
    const float r = params.engineSampleRate();
    QNDL_SPEC_ASSERT(kAssertSource, 1630, r > 8000.0f && r < 300000.0f);
    lowestNote_ = params.lowestNote();
    highestNote_ = params.highestNote();
    if (user.microtonalTuning.enabled && !user.microtonalTuning.keyboardMapping.keyMap.empty())
        mapping_ = user.microtonalTuning.keyboardMapping;
    else
        mapping_.setDefault();
    keyOffset_ = model.notesBelowBase;
    if (settings.polyphony == EngineSettings::kPolyphonyAutoOptimistic ||
        settings.polyphony == EngineSettings::kPolyphonyAutoPessimistic) {
        limits_.voiceCap = engine_limits::kAutoPolyphonyVoiceCap;
        limits_.autoPolyphony = settings.polyphony;
    } else {
        limits_.voiceCap = static_cast<unsigned>(std::clamp<int>(settings.polyphony, 1, engine_limits::kVoiceCount));
        limits_.autoPolyphony = 0;
    }
    // The per-key voice limit and the re-strike time of note dispatch.
    if (instrument != nullptr) {
        const float perKey = instrument->sevenValueBlock[6];
        if (perKey >= 1.0f && perKey <= static_cast<float>(engine_limits::kVoiceCount))
            limits_.sameChannelLimit = static_cast<unsigned>(perKey);
        if (instrument->restrikeTime > 0.0f) limits_.restrikeWindow = instrument->restrikeTime;
    }
    engineRate_ = r;
    hostRate_ = settings.hostSampleRate;
    for (int i = 0; i < 3; ++i) {
        const auto& map = params.responseMap(i);
        std::copy(map.begin(), map.end(), curves_[static_cast<size_t>(i)].begin());
    }

    // 2. Quiet test, pedal threshold, counters, live Mute and Strike Point.
    const bool quiet =
        static_cast<float>(silentSamples_) > 0.5f * r || updateFade_.current() == 0.0f || overloadMute_ != 0;
    sustainThreshold_ = params.pedalThreshold();
    enginePosition_ = 0;
    lastNoteOnPosition_ = 0;
    onOffSustain_ = model.shared.isModelTypeThree;
    muteScale_ = instrument != nullptr ? 1.0f - instrument->instrumentExtras.muteFactor : 1.0f;
    controllers_.mute = user.mute;
    controllers_.strikePoint = user.strikePoint;

    // 4. Master volume.
    float targetDb = user.volume;
    if (instrument != nullptr && user.levelOffsetIndex >= 0 &&
        static_cast<size_t>(user.levelOffsetIndex) < instrument->volumeOffsetsDb.size())
        targetDb += instrument->volumeOffsetsDb[static_cast<size_t>(user.levelOffsetIndex)];
    const float currentDb = 20.0f * std::log10(std::max(masterVolume_.current(), 1e-6f));
    const float glide = quiet ? 0.0f : std::min(std::fabs(targetDb - currentDb) / kVolumeGlideDbPerSecond, 1.0f);
    masterVolume_.setTargetExponential(std::pow(10.0f, targetDb * 0.05f), static_cast<std::uint32_t>(glide * r));

    // 5. Buffers, rebuilt only when their shape changes.
    const int sources = static_cast<int>(params.outputSources().size());
    const int hostChannels = OutputMixer::hostChannelsFor(params);
    EngineStages& stages = *stages_;
    const int hostRateFrames = stages.hostRate.frames();
    const bool groupMode = stages.groupMode;
    const int groups = stages.groups;
    // 6.-10., 16., 18. Head filter, limiter, pedal noise, resonance bank,
    // resampler, tremolo and wah (the mixer follows below).
    stages.configure(params, samples, model, b, hostChannels);
    if (!configured_ || b != mainBus_.frames() || sources != outputSources_ ||
        hostChannels != hostChannels_.channels() || hostRateFrames != stages.hostRate.frames() ||
        groupMode != stages.groupMode || groups != stages.groups)
        configureBuffers(b, sources, hostChannels);
    SampleChunk* output = stages.hostPart != 1 ? &stages.hostRate : &hostChannels_;
    if (output != output_) {
        output_ = output;
        readPosition_ = 0;
    }

    // 7. Mixer.
    mixer_.configure(params, b, r);

    // 11. Key records.
    const bool newKeys = model.notes.size() != keys_.size();
    if (newKeys) {
        stopAllVoices();
        keys_.resize(model.notes.size());
        keyPasses_.resize(keys_.size());
        answerRoutes_.resize(keys_.size());
        answeringKeys_.assign(keys_.size(), 0);
        delayingKeys_.resize(keys_.size());
        routedKeys_.resize(keys_.size());
        awakeKeys_.resize(keys_.size());
    }
    std::vector<float> keyDelays;
    float lastDamper = user.lastDamper;
    if (lastDamper == -1.0f) lastDamper = instrument != nullptr ? instrument->instrumentExtras.lastDamperNote : 127.0f;
    for (size_t i = 0; i < model.notes.size(); ++i) {
        KeyRecord& key = keys_[i];
        const int k = model.notes[i].key;
        key.midiNote = k;
        key.hasDamper = lastDamper >= static_cast<float>(k);
        key.muteOffset =
            user.muteFine.isScalarCurve() ? user.muteFine.evaluate(static_cast<float>(k), kCurveHoldEnds) : 0.0f;
        // 12. Per-key delays: one tap per output source. The body delay
        // feeds the first board's mono bus, so it keeps the first output's.
        model.micPaths.keyDelays(k, keyDelays);
        keyDelays.resize(static_cast<size_t>(std::max(sources, 1)), 0.0f);
        const bool glide = key.voiceCount > 0;
        key.directDelay.setTaps(b, keyDelays, r, glide);
        key.bodyDelay.setTaps(b, std::vector<float>(1, keyDelays[0]), r, glide);
    }

    if (newKeys) restartRandomStreams();

    // 13. The source-distribution and board delays.
    stages.configureDelays(model, sources, b, r, !quiet);

    // 15. Damper state without time passing.
    for (size_t k = 0; k < keyPasses_.size(); ++k) wakeKey(k);
    advanceTime(0.0f);
    collectLiveKeys();

    // 17. Meter: a 10 ms window at the host rate.
    meterWindow_ = static_cast<std::uint32_t>(std::ceil(0.01f * hostRate_));
    meterFrames_ = 0;
    std::fill(std::begin(meterMax_), std::end(meterMax_), 0.0f);
    std::fill(std::begin(meterMin_), std::end(meterMin_), 0.0f);
    outputLevel_ = 0.0f;

    // 19. Update fade, overload detection.
    updateFade_.setValue(1.0f);
    overloadDetection_ = settings.cpuOverloadDetection != 0;

    // 20. The worker renders voices ahead when asked for and a second
    // processor is there; one that cannot start leaves it all to the audio thread.
    // The voices render without their render locks only while no worker
    // exists: the flag goes up after the worker has stopped, down before it starts.
    if (settings.multicore != 0 && cpuCount() >= 2) {
        worker_->setBlock(static_cast<unsigned>(b), static_cast<double>(r) / b);
        workerless_.store(false, std::memory_order_release);
        if (worker_->threadCount() == 0 && !worker_->start(1))
            warningNotice("The synthesis worker could not start: every voice renders on the audio thread.");
        workerless_.store(worker_->threadCount() == 0, std::memory_order_release);
    } else {
        worker_->stopAll();
        workerless_.store(true, std::memory_order_release);
    }
    configured_ = true;
}

void SynthManager::stopWorker() {
    worker_->stopAll();
    workerless_.store(true, std::memory_order_release);
}

int SynthManager::workerThreads() const noexcept { return worker_->threadCount(); }

void SynthManager::initStatus(EngineStatus& status, const PianoModel& model) {
    const size_t n = model.notes.size();
    status.pitchPerKey.resize(n);
    status.frequencyPerKey.resize(n);
    status.inharmonicityPerKey.resize(n);
    status.keyActivity.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const NoteModel& note = model.notes[i];
        status.pitchPerKey[i] = note.pitch;
        status.frequencyPerKey[i] = note.frequency.value();
        status.inharmonicityPerKey[i] = note.inharmonicity.value();
        status.keyActivity[i].marker = false;
    }
    status.noteToKey.resize(128);
    for (int note = 0; note < 128; ++note) status.noteToKey[static_cast<size_t>(note)] = noteToKey(note);
    status.scaleSize = model.scaleSize;
    status.notesBelowBase = model.notesBelowBase;
    status.workerThreads = worker_->threadCount();
    status.instrumentCode = model.instrumentCode;
    status.instrumentName = model.instrumentName;
    fillStatus(status);
}

void SynthManager::fillStatus(EngineStatus& status) noexcept {
    status.outputLevel = outputLevel_;
    status.limiterGain = stages_->limiter.minimumGain();
    status.engineClock = engineClock_;
    status.renderTime = renderTime_;
    if (loadSamples_ != 0) {
        if (status.loadSamples != 0) {
            status.loadMax = std::max(status.loadMax, loadMax_);
            status.loadMin = std::min(status.loadMin, loadMin_);
        } else {
            status.loadMax = loadMax_;
            status.loadMin = loadMin_;
        }
        status.loadSamples += static_cast<std::int32_t>(loadSamples_);
        loadSamples_ = 0;
        loadMin_ = loadMax_ = 0.0f;
    }
    if (status.keyActivity.size() == keys_.size()) {
        std::int32_t total = 0;
        for (size_t k = 0; k < keys_.size(); ++k) {
            // A sleeping key has neither voices nor held slots: its record
            // is not read.
            const bool awake = keyPasses_[k].awake;
            status.keyActivity[k].voices = awake ? static_cast<std::int32_t>(keys_[k].voiceCount) : 0;
            status.keyActivity[k].held = awake && keys_[k].anyHeld();
            total += status.keyActivity[k].voices;
        }
        status.totalVoices = total;
    }
    getHostBlockStats(&status.hostBlockMin, &status.hostBlockMax, &status.hostBlockMean);
}

}  // namespace qndl
