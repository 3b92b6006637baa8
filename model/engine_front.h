// SPDX-License-Identifier: GPL-3.0-or-later
// The engine front (`VPiano`): the one object through which the plug-in
// core reaches the engine. It takes engine events, hands the live pedal
// and controller values to the engine after each host block, renders host
// blocks, resets, reads the engine clock, publishes the engine status and
// owns the two instrument models (current and spare), the voice pool and
// the synthesis manager.
//
// Threads: audio (no lock, no allocation); message; model-update
// postEvent, render and postLiveControllerChanges run on the audio thread
// and in real time only try the render and engine locks; construction,
// reset, disable, deliverWarnings and shutdown on the message thread (reset
// waits for the render lock); swapInSpareModel on the model-update thread.
// In real time a busy render lock gives a silent block and a busy engine
// lock drops the event (counted); offline both wait. While disabled the
// front takes no event and renders silence.
//
// Applying a model: submitParams hands a parameter set to the model
// update (model/model_update_thread), which builds the spare model with the
// model builder and swaps it in by grade; set-up code and tests may also
// fill spareModel() themselves and call swapInSpareModel. Nothing is
// rendered before the first application.
//
// The program's engine comes from makeEngineFront: note generators for
// voices and the instrument model's build driver. Framework tests give the
// front voices of their own.
//     auto piano = makeEngineFront(samples, aup.engineStatusLink());
//     piano->submitParams(params, samples);  piano->startUpdateThread();
//     piano->postEvent(noteOn);  piano->render(hostChunk, info, 0);
#pragma once

#include "bas/mutex.h"
#include "dsp/zeroed_pages.h"
#include "model/model_update_thread.h"
#include "params/engine/engine_event.h"
#include "params/records/pedal_values.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/param_table.h"
#include "synth/render_info.h"
#include "synth/voice_allocator.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace qndl {

class Param;
class PianoModel;
class RParam;
class SampleChunk;
class SampleManager;
class SynthManager;
struct NoteGeneratorShared;
struct SampleSet;
struct UserValues;

class VPiano {
public:
    enum State : std::int32_t { kDisabled = 1, kRunning = 2 };

    // The sample manager is not owned; the status and its lock are the
    // level-3 part of the real-time all-user-parameters record.
    VPiano(SampleManager* samples, EngineStatusLink status, const VoiceFactory& voices);
    // Note generators for voices, their worker blocks of the default engine block.
    VPiano(SampleManager* samples, EngineStatusLink status);
    virtual ~VPiano();
    VPiano(const VPiano&) = delete;
    VPiano& operator=(const VPiano&) = delete;

    // Stamps the event with the model in force and queues it; false when it
    // was dropped (disabled, engine lock busy in real time, queue full).
    [[nodiscard]] bool postEvent(EngineEvent event) noexcept;
    // After every host block, under the record's level-2 lock alone: posts
    // the live values that changed and writes back the ones the engine
    // changed by another road (MIDI, automation), through the records. It
    // reads the engine's controllers under the render lock (tried in real
    // time: a busy lock leaves the handover to the next block).
    void postLiveControllerChanges(PedalValues& pedals, UserValues& user) noexcept;
    // Renders one host block into the buffer; mustBeZero must be 0.
    void render(SampleChunk& buffer, const RenderInfo& info, int mustBeZero) noexcept;
    // Empties the event queues and stops every voice, under the render lock
    // (it waits for a block being rendered).
    void reset() noexcept;
    // Brings every voice's storage into memory, present and writable, so that
    // no note of a live performance pays a first touch or the first write
    // after a fork (message thread; with kMayWrite after a reset, while no
    // block renders; kSystemOnly may run beside the blocks).
    void populateVoiceMemory(PopulateMode mode = PopulateMode::kMayWrite) noexcept;
    double getEngineTime() const noexcept;

    // The disabled state (a failed data check): no event, silence, no reset.
    void disable() noexcept { state_.store(kDisabled, std::memory_order_release); }
    bool isRunning() const noexcept { return state_.load(std::memory_order_acquire) == kRunning; }

    // ----- model application -----
    // The model the next build goes into; only the model-update side
    // touches it.
    PianoModel& spareModel() noexcept { return *spare_; }
    const PianoModel& currentModel() const noexcept { return *current_; }
    // Makes the spare model current under the render and engine locks and
    // configures the engine from the parameter set (prepared, caches
    // updated) and its acquired samples; then publishes the key data and
    // enables rendering. The old model becomes the spare one: nothing is
    // freed, on any thread.
    void swapInSpareModel(const Param& params, const SampleSet& samples);

    // ----- model update (model/model_update_thread.cpp) -----
    // The builder of the spare model (the instrument model build driver).
    void setModelBuilder(ModelBuilder builder) noexcept { update_->builder = builder; }
    // Copies the set (prepared) and its sample set for the model update and
    // wakes the update thread.
    void submitParams(const RParam& params, const SampleSet& samples);
    // Applies what was submitted on the calling thread, without fades or
    // waits; while the update thread is not running (preparation).
    void applyPendingParamsNow();
    void startUpdateThread();
    void stopUpdateThread();
    const ModelUpdateState& updateState() const noexcept { return *update_; }

    // Shows the warnings the audio thread raised (each once per process);
    // the plug-in core's timer calls it. Returns how many were shown.
    int deliverWarnings();

    // Stops the engine and frees it; called before the front is deleted.
    void shutdown();

    // ----- read by the plug-in core and tests -----
    std::uint32_t droppedEvents() const noexcept { return droppedEvents_.load(std::memory_order_relaxed); }
    bool isReadyForUpdate() const noexcept { return readyForUpdate_.load(std::memory_order_relaxed); }
    const SynthManager& manager() const noexcept { return *manager_; }
    // Restrike folding on or off (see SynthManager::setRestrikeFolding):
    // tests and benchmarks compare the two forms; before rendering.
    void setRestrikeFolding(bool on) noexcept;
    // The voices' banks rendered together without the worker, or each in
    // its own render (see SynthManager::setBankBatching); before rendering.
    void setBankBatching(bool on) noexcept;
    Mutex& renderLock() noexcept { return renderLock_; }
    Mutex& engineLock() noexcept { return engineLock_; }

private:
    VPiano(SampleManager* samples, EngineStatusLink status, std::unique_ptr<NoteGeneratorShared> voiceShared,
           const VoiceFactory* voices);
    void refreshStatus(const RenderInfo& info, int frames) noexcept;
    // postLiveControllerChanges with the render lock held.
    void handOverLiveControllers(PedalValues& pedals, UserValues& user) noexcept;
    void applyPendingParams(bool fromUpdateThread);
    void takePendingParams(int& grade);
    bool applyParams(int grade, bool fromUpdateThread, bool renderLockHeld);
    // Waits (render lock held) for the update fade-out; false when newer
    // parameters arrived meanwhile.
    bool waitForFadeOut(bool renderLockTaken);
    void setStatusFlags(bool starting);
    void updateThreadLoop();
    static void updateThreadMain(void* piano);

    // The live values are written back through the parameter table.
    ParamTableHolder table_;
    Mutex renderLock_{false, LockRank::kRender};
    Mutex engineLock_{false, LockRank::kEngine};
    std::unique_ptr<PianoModel> current_;
    std::unique_ptr<PianoModel> spare_;
    // What the note generators share; outlives the pool.
    std::unique_ptr<NoteGeneratorShared> voiceShared_;
    std::unique_ptr<NoteGeneratorPool> pool_;
    std::unique_ptr<SynthManager> manager_;
    SampleManager* samples_;
    EngineStatus* status_;
    Mutex* statusLock_;
    std::int32_t statusCountdown_ = 0;
    std::atomic<bool> renderEnabled_{false};
    std::atomic<std::int32_t> inRender_{0};
    std::atomic<std::int32_t> state_{kRunning};
    std::atomic<bool> readyForUpdate_{true};
    std::atomic<bool> realTime_{true};
    std::atomic<std::uint32_t> droppedEvents_{0};
    PedalValues lastPedals_;
    float lastMute_ = 0.0f;
    float lastWah_ = 0.0f;
    float lastStrikePoint_ = 0.0f;
    // Model update: while waitingForRender_ is set the audio thread signals
    // renderDone_ after each block (the waiter holds the render lock).
    std::unique_ptr<ModelUpdateState> update_;
    std::atomic<bool> waitingForRender_{false};
    Condition renderDone_;
};

// The engine front the program plays: note generators, the instrument
// model's build driver. Message thread.
std::unique_ptr<VPiano> makeEngineFront(SampleManager* samples, EngineStatusLink status);

}  // namespace qndl
