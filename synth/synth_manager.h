// SPDX-License-Identifier: GPL-3.0-or-later
// The real-time synthesis engine behind the engine front (`SynthManager`).
// It queues engine events from any thread and applies them on the audio
// thread between internal blocks, cuts host blocks into fixed internal
// blocks, keeps the keys, dampers and voices, runs the internal-block
// pipeline and the mixer, and measures its own load.
//
// Its code is spread by role: events and their dispatch
// (synth/event_queue.cpp, synth/synth_manager.cpp), host blocks
// (synth/host_block_renderer.cpp), load control (synth/load_control.cpp),
// the internal block (synth/block_pipeline.cpp), keys and dampers
// (synth/keyboard_state.cpp), voices (synth/voice_allocator.cpp) and the
// configuration from a parameter set (synth/engine_config.cpp).
//
// Units: rates in Hz, offsets and positions in samples, clocks in seconds.
// Threads: message; model-update; audio (no lock, no allocation)
// postEvent may run on any thread and takes the queue's short-held mutex,
// clearEventQueues too while nothing renders; updateFromParams and
// initStatus run with the engine front's render and engine locks held; the
// rest runs on the audio thread under the render lock.
// Broken invariants end the process through assertions; audio values the
// engine cannot trust (a non-finite or huge output) silence the engine for
// the block, reset its processing state and warn once.
//     SynthManager manager(pool);
//     manager.updateFromParams(params, samples, model);  // engine locks held
//     manager.postEvent(noteOn);                    // any thread
//     manager.renderHostBlock(hostChunk, info, 0);  // audio thread
#pragma once

#include "bas/mutex.h"
#include "dsp/param_smoother.h"
#include "dsp/sample_chunk.h"
#include "params/engine/engine_event.h"
#include "params/records/tausworthe.h"
#include "params/records/temperaments.h"
#include "synth/engine_limits.h"
#include "synth/key_set.h"
#include "synth/keyboard_state.h"
#include "synth/stages/mixer.h"
#include "synth/render_info.h"
#include "synth/voice/oscillator_bank.h"
#include "synth/voice/voice_output_mix.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace qndl {

class GeneratorBase;
class NoteGeneratorPool;
class Param;
class PianoModel;
class SynthEventQueue;
class SynthWorker;
struct EngineStages;
struct SampleSet;
struct EngineStatus;
struct RenderProfile;

// The live controllers the engine events set.
struct ControllerState {
    float sustain = 0.0f;  // after the sustain response curve
    float sustainPrevious = 0.0f;
    float sustainRaw = 0.0f;  // as received
    float soft = 0.0f;
    float sostenuto = 0.0f;
    float mute = 0.0f;
    float strikePoint = 1e30f;  // unset until the first configuration
    float wahPedal = 0.0f;
    float harmonic = 0.0f;
    float harmonicPrevious = 0.0f;
    float harmonicRaw = 0.0f;
    std::array<float, engine_limits::kMidiChannels> pitchBend{};
    float globalPitchBend = 0.0f;
};

// The voice limits the configuration sets.
struct VoiceLimits {
    unsigned voiceCap = 48;          // voices in use at most
    std::int32_t autoPolyphony = 0;  // 0 off, 8888 or 8889
    unsigned sameChannelLimit = 2;   // voices of one key and channel
    float restrikeWindow = 0.1f;     // seconds
};

class SynthManager {
public:
    explicit SynthManager(NoteGeneratorPool& pool);
    ~SynthManager();
    SynthManager(const SynthManager&) = delete;
    SynthManager& operator=(const SynthManager&) = delete;

    // ----- engine events (synth/event_queue.cpp) -----
    // Appends the event; false when 512 events already wait.
    [[nodiscard]] bool postEvent(const EngineEvent& event) noexcept;
    // Empties both lists; only while no host block is being rendered.
    void clearEventQueues() noexcept;
    // Dispatches every queued event whose offset is at most the limit.
    void consumeEvents(std::int32_t limit) noexcept;

    // ----- dispatch (synth/synth_manager.cpp) -----
    void dispatchEvent(EngineEvent event) noexcept;
    // x through the velocity (0), note-off velocity (1) or sustain (2) curve.
    float applyResponseCurve(float x, int selector) const noexcept;

    // ----- host blocks and load (synth/host_block_renderer.cpp, synth/load_control.cpp) -----
    void renderHostBlock(SampleChunk& host, const RenderInfo& info, int mustBeZero) noexcept;
    void getHostBlockStats(int* minimum, int* maximum, int* mean) const noexcept;
    // Load statistics, automatic polyphony and overload protection after a
    // host block of n frames that took elapsed seconds.
    void controlLoad(double elapsed, unsigned n, bool realTime) noexcept;

    // ----- internal block (synth/block_pipeline.cpp) -----
    void renderInternalBlock(const RenderInfo& info) noexcept;
    void beginUpdateFadeOut() noexcept;  // 40 ms to silence
    void beginFadeIn() noexcept;         // restart fade, 40 ms back to 1
    void silenceOutput() noexcept;       // restart fade to 0 at once
    bool isReadyForUpdate() const noexcept;
    void applyOutputGain(SampleChunk& chunk) noexcept;

    // ----- keys, voices, dampers (synth/keyboard_state.cpp, synth/voice_allocator.cpp) -----
    // The key of a MIDI note, -1 when it has none.
    int noteToKey(int note) const noexcept;
    void noteOn(int key, int channel, float velocity, float strikePoint, const PianoModel* model) noexcept;
    GeneratorBase* allocateVoice() noexcept;
    void stealOneVoice() noexcept;
    GeneratorBase* pickStealCandidate(GeneratorBase* current, GeneratorBase* candidate) const noexcept;
    void advanceTime(float seconds) noexcept;
    void updateKeyDampers(int key, float seconds) noexcept;
    void renderVoices() noexcept;
    // Schedules a restrike's fold of `older` into `voice` (voice_allocator.cpp).
    void planRestrikeFold(GeneratorBase& voice, GeneratorBase& older) noexcept;
    // Before a block: the folds due at its start (voice_allocator.cpp).
    void foldRestrikes(GeneratorBase& voice, bool alone) noexcept;
    // The bank's answer of the block into the sounding keys' paths
    // (synth/resonance_route.cpp), then the keys' delays read out.
    void routeResonance() noexcept;
    void readKeyDelays() noexcept;
    void stopAllVoices() noexcept;
    // Every key's note-start stream, the velocity dither and the random
    // ranges' generator back to their seeds: at a reset, at all sounds off
    // and whenever the engine comes to rest, so the same music from rest
    // renders the same.
    void restartRandomStreams() noexcept;
    void resetProcessingState() noexcept;
    void resetPedalState() noexcept;

    // ----- configuration and status (synth/engine_config.cpp) -----
    // Takes a parameter set, the samples it needs (acquired) and the model
    // just built: rates, block size, buffers, key records, note range,
    // mapping, voice caps, curves and the mixer. Model-update thread, engine
    // front locks held. The stages that arrive later (resonance,
    // microphones, pedal noise, effects, worker) configure here.
    void updateFromParams(const Param& params, const SampleSet& samples, const PianoModel& model);
    void initStatus(EngineStatus& status, const PianoModel& model);
    // Stops the synthesis worker; before the pool's voices go (shutdown).
    void stopWorker();
    void fillStatus(EngineStatus& status) noexcept;

    // ----- read by the engine front and tests -----
    const ControllerState& controllers() const noexcept { return controllers_; }
    const PianoModel* model() const noexcept { return model_; }
    double engineClock() const noexcept { return engineClock_; }
    double renderTime() const noexcept { return renderTime_; }
    float engineRate() const noexcept { return engineRate_; }
    float hostRate() const noexcept { return hostRate_; }
    int blockSize() const noexcept { return mainBus_.frames(); }
    std::uint32_t enginePosition() const noexcept { return enginePosition_; }
    const std::vector<KeyRecord>& keys() const noexcept { return keys_; }
    // Events waiting in the processing list (note starts held back).
    std::size_t eventsHeldBack() const noexcept;
    // Whether the block's damper update still visits key k (a key at rest sleeps).
    bool keyAwake(size_t k) const noexcept { return keyPasses_[k].awake; }
    const NoteGeneratorPool& pool() const noexcept { return pool_; }
    const VoiceLimits& voiceLimits() const noexcept { return limits_; }
    std::uint32_t overloadMute() const noexcept { return overloadMute_; }
    std::uint32_t droppedEvents() const noexcept { return droppedEvents_; }
    bool stopPending() const noexcept { return stopPending_; }
    const ParamSmoother& updateFade() const noexcept { return updateFade_; }
    const TauswortheState& random() const noexcept { return random_; }
    float outputLevel() const noexcept { return outputLevel_; }
    // The stages after the voices: resonance, pedal noise, effects, resampler, limiter.
    const EngineStages& stages() const noexcept { return *stages_; }
    const ParamSmoother& masterVolume() const noexcept { return masterVolume_; }
    float muteScale() const noexcept { return muteScale_; }
    // Worker threads rendering voices ahead (0: the audio thread renders all).
    int workerThreads() const noexcept;
    // Whether a key struck again while it rings takes its older vibration
    // into the new voice (on by default; the plain form keeps both voices).
    // Before rendering, or on the audio thread.
    void setRestrikeFolding(bool on) noexcept { restrikeFolding_ = on; }
    bool restrikeFolding() const noexcept { return restrikeFolding_; }
    // Whether the voices, while no worker exists, render their main banks
    // together before their renders (on by default; off: each voice's bank
    // in its own render, the plain form the tests and the bench compare
    // with, the same bytes). Before rendering, or on the audio thread.
    void setBankBatching(bool on) noexcept { bankBatching_ = on; }

private:
    void handleNoteOff(const EngineEvent& event) noexcept;
    void handleSostenuto(float value) noexcept;
    void releaseAllNotes() noexcept;
    void handleAllSoundsOff(float value) noexcept;
    void handlePitchBend(int channel, float value) noexcept;
    void resetControllers() noexcept;
    void updateSlotDamper(KeyRecord& key, float seconds, float muteLevel, ChannelSlot& slot) noexcept;
    // The mute a key's dampers take (the controller's, the key's offset).
    float keyMute(const KeyRecord& key) const noexcept;
    void linkSlot(KeyRecord& key, int channel) noexcept;
    void checkKeyLists(const KeyRecord& key) const noexcept;
    void unlinkVoice(KeyRecord& key, GeneratorBase* voice) noexcept;
    void retireVoice(GeneratorBase* voice) noexcept;
    // Mixes a voice's block: its main output in main, the rest in scratch;
    // buses: the block's first board (in source groups) and buses.
    void mixVoice(const GeneratorBase& voice, const SampleChunk& main, const VoiceSendBuses& buses) noexcept;
    // The shapes of the voices' scratch, the buses and the boards, checked
    // once a block before the voices mix.
    void checkMixShapes() const noexcept;
    // Rebuilds the delaying and routed key sets from the keys' state.
    void collectLiveKeys() noexcept;
    bool outputIsSound(const SampleChunk& chunk) noexcept;
    void updateMeter(const SampleChunk& chunk) noexcept;
    void configureBuffers(int blockSize, int sources, int hostChannels);

    // Keys
    std::vector<KeyRecord> keys_;
    std::vector<KeyPassState> keyPasses_;  // one per key record
    std::vector<KeyAnswerRoute> answerRoutes_;  // one per key record
    // The keys whose route has a share, as the block's route found them
    // (room for every key), and whether a voice fed the bank this block.
    std::vector<std::uint16_t> answeringKeys_;
    bool answerFed_ = false;
    // The keys whose delays may still give out (fed, or a tail left) and
    // those whose route may have a share (fed, or an excitation left); the
    // keys outside have nothing to read or route.
    KeySet delayingKeys_;
    KeySet routedKeys_;
    // The keys whose damper update runs each block (their passes' awake).
    KeySet awakeKeys_;
    void wakeKey(size_t k) noexcept {
        keyPasses_[k].wake();
        awakeKeys_.insert(k);
    }
    KeyboardMapping mapping_;
    NoteGeneratorPool& pool_;
    std::vector<GeneratorBase*> renderList_;
    std::atomic<bool> workerless_{false};  // no worker thread exists
    std::uint32_t renderPick_ = 0;

    // Buses
    SampleChunk voiceBus_;
    SampleChunk micSourceBus_;
    SampleChunk mainBus_;
    SampleChunk keyDelayBus_;
    SampleChunk hostChannels_;
    std::array<SampleChunk, engine_limits::kScratchChunks> scratch_;
    // Alone: the main blocks of the voices the block renders, their banks
    // queued together on the batch (one chunk per listed voice).
    std::vector<SampleChunk> voiceMains_;
    // Per listed voice, the chunk of voiceMains_ its bank was queued with
    // (null: none); it moves with the voice through renderList_.
    std::array<SampleChunk*, engine_limits::kVoiceCount> renderMains_{};
    BankBatch bankBatch_;
    int outputSources_ = 0;

    // Output
    SampleChunk* output_ = &hostChannels_;
    std::uint32_t readPosition_ = 0;

    // Event state
    std::unique_ptr<SynthEventQueue> queue_;
    std::uint32_t enginePosition_ = 0;
    EngineEvent lastNoteOn_{};
    std::uint32_t lastNoteOnPosition_ = 0;
    int lowestNote_ = -1;
    int highestNote_ = 127;
    int keyOffset_ = 0;
    std::uint32_t droppedEvents_ = 0;

    // Polyphony, rates, curves
    VoiceLimits limits_;
    ParamSmoother masterVolume_{1.0f};
    float engineRate_ = 100000.0f;
    float hostRate_ = 44100.0f;
    std::array<std::array<float, 129>, 3> curves_{};

    // Controllers
    ControllerState controllers_;
    float sustainThreshold_ = 0.5f;
    bool onOffSustain_ = false;
    float muteScale_ = 1.0f;
    TauswortheState random_;
    static constexpr std::uint64_t kVelocityDitherSeed = 0x6c756d6f76656c6cull;
    RandomStream velocityDither_{kVelocityDitherSeed};

    // Stages
    std::unique_ptr<SynthWorker> worker_;
    OutputMixer mixer_;
    std::unique_ptr<EngineStages> stages_;
    const PianoModel* model_ = nullptr;

    // Meter
    float outputLevel_ = 1.0f;
    float meterMax_[4] = {};
    float meterMin_[4] = {};
    std::uint32_t meterWindow_ = 480;
    std::uint32_t meterFrames_ = 0;

    // Load control
    std::uint32_t overloadCount_ = 0;
    bool overloadDetection_ = true;
    std::uint32_t overloadMute_ = 0;
    // Silent samples counted at rest: the engine renders nothing until an
    // event arrives.
    static constexpr std::uint32_t kSilentAtRest = 1000000;
    std::uint32_t silentSamples_ = kSilentAtRest;
    std::uint32_t stealCountdown_ = 0;

    // Host-block statistics
    std::array<std::int32_t, engine_limits::kHostBlockRing> hostBlocks_{};
    std::uint32_t hostBlockIndex_ = 0;
    double renderTime_ = 0.0;
    double engineClock_ = 0.0;

    // Fades
    ParamSmoother updateFade_{1.0f};
    ParamSmoother restartFade_{1.0f};
    bool stopPending_ = false;
    std::uint32_t internalBlocks_ = 0;

    // Note starts left before the next internal block. Live, a block
    // starts at most kNoteStartsPerBlock notes and the rest wait a block
    // (a note start costs about as much as a voice's block); offline there
    // is no deadline, and every note starts where it falls.
    static constexpr std::uint32_t kNoteStartsPerBlock = 4;
    static constexpr std::uint32_t kUnlimitedNoteStarts = 0xffffffffu;
    std::uint32_t noteStartsLeft_ = kNoteStartsPerBlock;
    bool spreadNoteStarts_ = true;
    bool restrikeFolding_ = true;
    bool bankBatching_ = true;

    // Load statistics
    std::uint32_t loadSamples_ = 0;
    float loadMin_ = 0.0f;
    float loadMax_ = 0.0f;

    bool configured_ = false;
};

// The performance index of the options dialog's CPU page from the render
// profile; 0 until 0.2 s of voice and of resonance rendering were measured.
float computePerformanceIndex();

}  // namespace qndl
