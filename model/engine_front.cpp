// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/engine_front.h"

#include "bas/notices.h"
#include "bas/scoped_denormals_off.h"
#include "bas/thread_role.h"
#include "dsp/sample_chunk.h"
#include "model/piano_model.h"
#include "model/piano_model_builder.h"
#include "params/engine/engine_settings.h"
#include "params/engine/engine_status.h"
#include "params/engine/param_set.h"
#include "params/records/user_values.h"
#include "params/table/param_records.h"
#include "params/table/param_ref.h"
#include "synth/engine_warnings.h"
#include "synth/samples/sample_manager.h"
#include "synth/synth_manager.h"
#include "synth/voice/voice.h"

#include <cstdio>

namespace qndl {

namespace {
// Parameter ids of the live user values.
constexpr std::uint16_t kMuteId = 61;
constexpr std::uint16_t kStrikePointId = 27;
constexpr std::uint16_t kWahPedalId = 79;

// Ordered comparison: a NaN counts as equal.
bool differs(float a, float b) { return a < b || a > b; }
}  // namespace

// Passes no shared block, so voiceShared_ stays null and the pool is built from the caller's
// factory.
VPiano::VPiano(SampleManager* samples, EngineStatusLink status, const VoiceFactory& voices)
    : VPiano(samples, status, nullptr, &voices) {}

VPiano::VPiano(SampleManager* samples, EngineStatusLink status)
    : VPiano(samples, status, std::make_unique<NoteGeneratorShared>(EngineSettings{}.blockSize), nullptr) {}

// Initialisation follows the member order in the class: voiceShared_ comes before pool_, whose
// default factory refers to it, and pool_ before manager_, which is built on it. Reordering the
// members would break this.
VPiano::VPiano(SampleManager* samples, EngineStatusLink status, std::unique_ptr<NoteGeneratorShared> voiceShared,
               const VoiceFactory* voices)
    : current_(std::make_unique<PianoModel>()),
      spare_(std::make_unique<PianoModel>()),
      voiceShared_(std::move(voiceShared)),
      pool_(std::make_unique<NoteGeneratorPool>(voices != nullptr ? *voices : noteGeneratorFactory(*voiceShared_))),
      manager_(std::make_unique<SynthManager>(*pool_)),
      samples_(samples),
      status_(status.status),
      statusLock_(status.lock),
      update_(std::make_unique<ModelUpdateState>()) {
    QNDL_ASSERT(status_ != nullptr && statusLock_ != nullptr);
    ScopedLock lock(*statusLock_);
    status_->clear();
    ++status_->changeCounter;
}

// Harmless after an explicit shutdown: by then samplesHeld is false and the owned pointers are
// null.
VPiano::~VPiano() { shutdown(); }

std::unique_ptr<VPiano> makeEngineFront(SampleManager* samples, EngineStatusLink status) {
    auto piano = std::make_unique<VPiano>(samples, status);
    piano->setModelBuilder(&buildPianoModel);
    return piano;
}

void VPiano::setRestrikeFolding(bool on) noexcept { manager_->setRestrikeFolding(on); }
void VPiano::setBankBatching(bool on) noexcept { manager_->setBankBatching(on); }

void VPiano::shutdown() {
    // The update thread goes first because it works on the manager and both models, which are
    // freed below.
    stopUpdateThread();
    if (update_->samplesHeld && samples_ != nullptr) samples_->releaseSampleSet(update_->appliedSamples);
    // Cleared so that a second call does not release the same sample set twice.
    update_->samplesHeld = false;
    if (manager_) manager_->stopWorker();
    // The manager was built on the pool, so it goes before it; voiceShared_ is left to the member
    // destructors and so outlives the voices.
    manager_.reset();
    pool_.reset();
    current_.reset();
    spare_.reset();
    (void)samples_;
}

bool VPiano::postEvent(EngineEvent event) noexcept {
    // An event refused here is not counted in droppedEvents_; a busy lock in real time and a
    // failed queueing are.
    if (!isRunning() || !manager_) return false;
    if (!engineLock_.tryLock()) {
        // The flag holds the mode of the latest render call, and is true before the first one.
        if (realTime_.load(std::memory_order_relaxed)) {
            droppedEvents_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        engineLock_.lock();
    }
    // Read under the engine lock because swapInSpareModel exchanges the two models under it; the
    // event thus carries the model the manager is configured for.
    event.model = current_.get();
    const bool queued = manager_->postEvent(event);
    engineLock_.unlock();
    if (!queued) droppedEvents_.fetch_add(1, std::memory_order_relaxed);
    return queued;
}

void VPiano::postLiveControllerChanges(PedalValues& pedals, UserValues& user) noexcept {
    if (!manager_) return;
    // The model swap rewrites the engine's controllers under the render
    // lock: read them under it too. In real time a busy lock leaves the
    // handover to the next block.
    if (!renderLock_.tryLock()) {
        // The last-seen values stay untouched on this return, so a change made now still shows as
        // a difference at the next handover.
        if (realTime_.load(std::memory_order_relaxed)) return;
        renderLock_.lock();
    }
    handOverLiveControllers(pedals, user);
    renderLock_.unlock();
}

void VPiano::handOverLiveControllers(PedalValues& pedals, UserValues& user) noexcept {
    const ControllerState& c = manager_->controllers();
    const ParamRecords records{&user, &pedals};
    struct Live {
        float source;
        float last;
        float engine;
        std::int32_t type;
        std::uint16_t id;  // where the engine's value is written back; 0: never
    };
    // Source, last and engine values are copied before the loop, so neither the events posted nor
    // the values written back in it affect later comparisons.
    const Live live[] = {
        {pedals.sustainPedal, lastPedals_.sustainPedal, c.sustainRaw, kEngineEventSustain, 1},
        {pedals.harmonicPedal, lastPedals_.harmonicPedal, c.harmonicRaw, kEngineEventHarmonic, 4},
        {pedals.softPedal, lastPedals_.softPedal, c.soft, kEngineEventSoft, 2},
        {pedals.sostenutoPedal, lastPedals_.sostenutoPedal, c.sostenuto, kEngineEventSostenuto, 3},
        {pedals.pitchBend, lastPedals_.pitchBend, c.globalPitchBend, kEngineEventPitchBend, 0},
        {user.wahPedal, lastWah_, c.wahPedal, kEngineEventWahPedal, kWahPedalId},
        {user.mute, lastMute_, c.mute, kEngineEventMute, kMuteId},
        {user.strikePoint, lastStrikePoint_, c.strikePoint, kEngineEventStrikePoint, kStrikePointId},
    };
    for (const Live& v : live) {
        // Source 0.7 with last 0.2 and engine 0.2 is a change from the user's side and is posted.
        // Source 0.7 with last 0.7 and engine 0.3 means the engine moved, so 0.3 is written back.
        // A changed source that already equals the engine's value needs no event. A NaN source
        // fails both tests and is never posted.
        if (differs(v.source, v.last) && differs(v.source, v.engine)) {
            EngineEvent event;
            event.type = v.type;
            event.value = v.source;
            (void)postEvent(event);
        } else if (v.id != 0) {
            // The record's level 2 is held alone: write through the records.
            (void)ParamRef::setFloat(ParamRef(v.id), records, v.engine);
        }
    }
    // Taken after the write-backs, so that a value the engine moved is not mistaken for a user
    // change at the next call.
    lastPedals_ = pedals;
    lastMute_ = user.mute;
    lastWah_ = user.wahPedal;
    lastStrikePoint_ = user.strikePoint;
}

void VPiano::render(SampleChunk& buffer, const RenderInfo& info, int mustBeZero) noexcept {
    ScopedDenormalsOff denormalsOff;
    // Stored before any lock is tried, since postEvent and postLiveControllerChanges use it to
    // choose between waiting and giving up.
    realTime_.store(info.realTime, std::memory_order_relaxed);
    // Non-zero means another render call is inside the manager; this only reports it, and the
    // render lock below does the excluding.
    if (const std::int32_t count = inRender_.load(std::memory_order_relaxed); count != 0)
        std::fprintf(stderr, "OULA ON EST MAL = %d\n", count);
    bool locked = renderLock_.tryLock();
    if (!locked && !info.realTime) {
        renderLock_.lock();
        locked = true;
    }
    if (locked && renderEnabled_.load(std::memory_order_acquire) && isRunning() && manager_) {
        inRender_.fetch_add(1, std::memory_order_relaxed);
        manager_->renderHostBlock(buffer, info, mustBeZero);
        // Published while the render lock is held, so the flag belongs to the block just rendered.
        readyForUpdate_.store(manager_->isReadyForUpdate(), std::memory_order_relaxed);
        inRender_.fetch_sub(1, std::memory_order_relaxed);
        refreshStatus(info, buffer.frames());
        if (waitingForRender_.load(std::memory_order_acquire)) (void)renderDone_.signal();
        renderLock_.unlock();
        return;
    }
    // Reached when the lock is busy, no model has been applied yet, the front is disabled or the
    // manager is gone; the host then gets silence instead of old buffer contents.
    buffer.clear();
    // A block skipped because the render lock is busy says nothing about
    // the fade: only a block that renders nothing reports ready.
    if (locked) {
        readyForUpdate_.store(true, std::memory_order_relaxed);
        // Signalled although nothing was rendered, so that a waiter is not held up while rendering
        // is off.
        if (waitingForRender_.load(std::memory_order_acquire)) (void)renderDone_.signal();
        renderLock_.unlock();
    }
}

// Every second rendered block: a block that finds the countdown at 0 arms
// it with its frame count, the next one refreshes the record.
void VPiano::refreshStatus(const RenderInfo& info, int frames) noexcept {
    // The countdown serves as a two-state switch and is never decremented: a block of 512 frames
    // stores 512, and the next block, whatever its length, refreshes and stores 0.
    if (statusCountdown_ != 0) {
        bool locked = statusLock_->tryLock();
        if (!locked && !info.realTime) {
            statusLock_->lock();
            locked = true;
        }
        if (locked) {
            manager_->fillStatus(*status_);
            status_->realTime = info.realTime;
            ++status_->changeCounter;
            statusLock_->unlock();
        }
        // Cleared even when the status lock was busy, so a missed refresh is not retried in the
        // next block but in the one after it.
        statusCountdown_ = 0;
    } else {
        statusCountdown_ = frames;
    }
}

void VPiano::reset() noexcept {
    if (!isRunning() || !manager_) return;
    // A host may reset while a block still renders on its audio thread:
    // the render lock waits for that block and keeps the next one out (a
    // real-time block meanwhile is silent). The worker keeps off each voice
    // while the voice is stopped under its own lock.
    ScopedLock render(renderLock_);
    // An event left in the queue could start a note again in the block after the reset.
    manager_->clearEventQueues();
    manager_->stopAllVoices();
}

void VPiano::populateVoiceMemory(PopulateMode mode) noexcept {
    if (!pool_) return;
    for (GeneratorBase* voice : pool_->allVoices()) voice->populateMemory(mode);
}

int VPiano::deliverWarnings() { return deliverEngineWarnings(); }

double VPiano::getEngineTime() const noexcept { return manager_ ? manager_->engineClock() : 0.0; }

// The locks are taken in the order render, engine, status; code that needs more than one must keep
// that order to avoid a deadlock.
void VPiano::swapInSpareModel(const Param& params, const SampleSet& samples) {
    if (!isRunning() || !manager_) return;
    ScopedLock render(renderLock_);
    {
        ScopedLock engine(engineLock_);
        // Exchanging the pointers instead of freeing the old model keeps valid the raw model
        // pointers already stamped into queued events.
        current_.swap(spare_);
        // Done before the engine lock is released, so no event can be stamped with the new model
        // while the manager still has the old settings.
        manager_->updateFromParams(params, samples, *current_);
        ScopedLock status(*statusLock_);
        manager_->initStatus(*status_, *current_);
        ++status_->changeCounter;
    }
    // The release store pairs with the acquire load in render.
    renderEnabled_.store(true, std::memory_order_release);
    (void)deliverEngineWarnings();
}

}  // namespace qndl
