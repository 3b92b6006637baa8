// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/model_update_thread.h"

#include "bas/notices.h"
#include "bas/thread_role.h"
#include "model/engine_front.h"
#include "model/piano_model.h"
#include "params/engine/engine_settings.h"
#include "params/engine/engine_status.h"
#include "params/records/user_values.h"
#include "synth/engine_warnings.h"
#include "synth/samples/sample_manager.h"
#include "synth/synth_manager.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {
// Takes parameter sets from the caller, builds a model from the newest one and swaps it into the
// running engine. submitParams stores a set and raises the submitted generation;
// applyPendingParams, entered from the update thread or directly, copies the set, builds the spare
// model and exchanges it with the current one until both generations agree. A difference between
// the generations therefore means work to do, and during an application on the update thread it
// means that a newer set has overtaken it. Where locks nest, the order is render lock, engine
// lock, status lock.
inline constexpr const char* kAssertSource = "vpn";
inline constexpr const char* kParamAssertSource = "marap";
// Room Dimensions may move this far without a fade.
// (with room for the float steps of the value).
constexpr float kRoomTolerance = 0.01f + 1e-5f;
// The waits of an application: render-done at most 20 ms, 50 times.
constexpr int kRenderWaitMs = 20;
constexpr int kRenderWaits = 50;
constexpr int kWakeWaitMs = 50;

// The sizes are compared first because the loop indexes both lists. Changes to other microphone
// fields do not count as a move here.
bool micsMoved(const UserValues& a, const UserValues& b) {
    if (a.mics.size() != b.mics.size()) return true;
    for (size_t i = 0; i < a.mics.size(); ++i)
        if (a.mics[i].enabled != b.mics[i].enabled || a.mics[i].position != b.mics[i].position) return true;
    return false;
}
}  // namespace

ModelUpdateState::ModelUpdateState() : pendingLock(false, LockRank::kPending) {}
ModelUpdateState::~ModelUpdateState() = default;

int updateGrade(const Param& applied, const Param& submitted) {
    // The lowest result is 1, even for two equal sets. The tests for grade 3 come first because
    // they outrank whatever else has changed.
    QNDL_SPEC_ASSERT(kParamAssertSource, 1072, applied.isPrepared() && submitted.isPrepared());
    if (applied.outputSources().size() != submitted.outputSources().size() ||
        applied.engineSettings().hostOutputChannels != submitted.engineSettings().hostOutputChannels ||
        applied.instrumentData() != submitted.instrumentData())
        return 3;
    const UserValues& o = applied.userValues();
    const UserValues& n = submitted.userValues();
    // Reverb and sympathetic resonance count only when they cross zero: a resonance going from 0.3
    // to 0.5 stays at grade 1, from 0 to 0.3 it needs grade 2. For the microtonal tuning the
    // number of steps matters, not their values.
    const bool moved =
        std::fabs(o.roomDimensions - n.roomDimensions) > kRoomTolerance || o.limiterSwitch != n.limiterSwitch ||
        (o.reverbSwitch == 0) != (n.reverbSwitch == 0) || o.outputMode != n.outputMode || micsMoved(o, n) ||
        o.micLevelCompensation != n.micLevelCompensation || o.micDelayCompensation != n.micDelayCompensation ||
        o.head != n.head || o.headDiameter != n.headDiameter || o.headAngle != n.headAngle ||
        o.lidPosition != n.lidPosition || (o.sympatheticResonance == 0.0f) != (n.sympatheticResonance == 0.0f) ||
        o.soundSpeed != n.soundSpeed || o.microtonalTuning.enabled != n.microtonalTuning.enabled ||
        o.microtonalTuning.steps.size() != n.microtonalTuning.steps.size();
    return moved ? 2 : 1;
}

void VPiano::submitParams(const RParam& params, const SampleSet& samples) {
    ModelUpdateState& u = *update_;
    {
        ScopedLock pending(u.pendingLock);
        // The stored set itself may be passed in. The copy is then skipped, but the generation
        // still rises, so the set is applied again.
        if (&params != &u.submitted) {
            u.submitted = params;
            Param::check(u.submitted, kAssertSource);
        }
        u.submittedSamples.engineRate = samples.engineRate;
        u.submittedSamples.references = samples.references;
        // The caller's buffer pointers are not kept. The sample manager is asked for the samples
        // when the set is applied with grade 3.
        for (SampleReference& r : u.submittedSamples.references) r.buffer = nullptr;
        // The generation rises while pendingLock is held and after the set is complete, so
        // takePendingParams cannot pair a new number with an old set.
        u.submittedGeneration.fetch_add(1, std::memory_order_release);
    }
    {
        ScopedLock status(*statusLock_);
        status_->updatePending = true;
        ++status_->changeCounter;
    }
    (void)u.updateWake.signal();
}

void VPiano::applyPendingParamsNow() { applyPendingParams(false); }

void VPiano::setStatusFlags(bool starting) {
    ModelUpdateState& u = *update_;
    ScopedLock status(*statusLock_);
    ++status_->changeCounter;
    if (starting) {
        status_->updating = true;
    } else {
        // The flag is computed again instead of cleared, because a submission may have arrived
        // after the last comparison in applyPendingParams.
        status_->updatePending = u.appliedGeneration.load() != u.submittedGeneration.load();
        status_->updating = false;
        status_->updateDone = true;
    }
}

void VPiano::applyPendingParams(bool fromUpdateThread) {
    ModelUpdateState& u = *update_;
    if (u.appliedGeneration.load(std::memory_order_acquire) == u.submittedGeneration.load(std::memory_order_acquire) ||
        !isRunning() || !manager_)
        return;
    QNDL_SPEC_ASSERT(kAssertSource, 160, u.applyDepth == 0);
    ++u.applyDepth;
    setStatusFlags(true);
    // Offline no block renders while the model changes.
    const bool holdRender = !realTime_.load(std::memory_order_relaxed);
    // The mode is read once into holdRender, so that locking and unlocking agree even if realTime_
    // changes in between.
    if (holdRender) renderLock_.lock();
    // The grade outlives a pass that gives up, and takePendingParams can only raise it. If a grade
    // 3 pass is overtaken by a small change, comparing with the already replaced applied set would
    // give 1, yet the voices must still be stopped and the samples acquired.
    int grade = 1;
    while (u.appliedGeneration.load(std::memory_order_acquire) != u.submittedGeneration.load(std::memory_order_acquire)) {
        takePendingParams(grade);
        (void)applyParams(grade, fromUpdateThread && u.threadRunning.load(), holdRender);
    }
    if (holdRender) renderLock_.unlock();
    --u.applyDepth;
    renderEnabled_.store(true, std::memory_order_release);
    // A completed applyParams leaves this flag set after waiting for the audio thread, so it is
    // cleared here once no pass is left.
    waitingForRender_.store(false, std::memory_order_release);
    setStatusFlags(false);
    if (!fromUpdateThread) (void)deliverEngineWarnings();
}

void VPiano::takePendingParams(int& grade) {
    ModelUpdateState& u = *update_;
    ScopedLock pending(u.pendingLock);
    // 1.-2. First application, output layout, instrument.
    if (u.appliedGeneration.load() == -1) {
        grade = 3;
    } else {
        grade = std::max(grade, updateGrade(u.applied, u.submitted));
    }
    // 3. Another sample set: the old one goes back to the manager.
    if (u.submittedSamples.differsFrom(u.appliedSamples)) {
        // The release needs the old references, so it comes before they are overwritten. Clearing
        // samplesHeld makes applyParams acquire the new set.
        if (u.samplesHeld && samples_ != nullptr) samples_->releaseSampleSet(u.appliedSamples);
        u.samplesHeld = false;
        u.appliedSamples.engineRate = u.submittedSamples.engineRate;
        u.appliedSamples.references = u.submittedSamples.references;
        QNDL_SPEC_ASSERT(kAssertSource, 243,
                         u.appliedSamples.engineRate > 1000.0f && u.appliedSamples.engineRate < 1000000.0f);
        grade = 3;
    }
    // 5.-6. The new set becomes the applied one.
    u.applied = u.submitted;
    // Clamping comes before updateCaches, so that the caches are brought up to date with the
    // clamped settings.
    Param::clampEngineSettings(u.applied);
    u.applied.updateCaches();
    Param::check(u.applied, kAssertSource);
    u.appliedGeneration.store(u.submittedGeneration.load());
}

// The caller must hold renderLock_. True means go on: the fade has ended, the thread is stopping,
// or about one second has passed without an answer, so a silent audio device cannot block the
// update. False means that a newer set has arrived.
bool VPiano::waitForFadeOut(bool renderLockTaken) {
    ModelUpdateState& u = *update_;
    for (int i = 0; i < kRenderWaits; ++i) {
        if (readyForUpdate_.load(std::memory_order_relaxed) || !u.threadRunning.load()) break;
        if (u.appliedGeneration.load() != u.submittedGeneration.load()) {
            waitingForRender_.store(false, std::memory_order_release);
            // On this path the lock taken by applyParams is given back here, because applyParams
            // returns at once without unlocking.
            if (renderLockTaken) renderLock_.unlock();
            return false;
        }
        (void)renderDone_.timedWait(renderLock_, kRenderWaitMs);
    }
    return true;
}

bool VPiano::applyParams(int grade, bool fromUpdateThread, bool renderLockHeld) {
    ModelUpdateState& u = *update_;
    auto newer = [&] { return u.appliedGeneration.load() != u.submittedGeneration.load(); };
    if (newer()) return false;
    QNDL_ASSERT(u.builder != nullptr);
    if (grade < 3) {
        // The build runs beside the engine, on the spare model alone.
        u.builder(*spare_, u.applied, u.appliedSamples);
        // Giving up here costs nothing but the build: the current model is untouched and the spare
        // one is built again in the next pass.
        if (fromUpdateThread && newer()) return false;
    }
    const bool takeRender = !renderLockHeld;
    if (takeRender) renderLock_.lock();
    if (fromUpdateThread) {
        // A block is rendered while we wait: the fade-out (grades 2 and 3)
        // or the end of the block in progress (grade 1).
        if (grade >= 2) {
            // The render lock is ours: the audio thread cannot be inside the engine.
            ScopedLock engine(engineLock_);
            manager_->beginUpdateFadeOut();
            // Cleared after the fade-out has begun and before the wait, so that a readiness left
            // from an earlier update is not taken for the end of this fade.
            readyForUpdate_.store(false, std::memory_order_relaxed);
        }
        waitingForRender_.store(true, std::memory_order_release);
        if (grade == 1)
            (void)renderDone_.timedWait(renderLock_, kRenderWaitMs);
        else if (!waitForFadeOut(takeRender))
            return false;
    }
    {
        ScopedLock engine(engineLock_);
        if (grade == 3) {
            // Grade 3 stops the voices before the samples are acquired, and builds only afterwards
            // because the builder reads the acquired set.
            manager_->stopAllVoices();
            if (!u.samplesHeld && samples_ != nullptr) {
                if (!samples_->acquireSampleSet(u.appliedSamples))
                    warningNotice("Some samples of the instrument could not be loaded; they stay silent.");
                // Set even after a partial load: the set is not requested again on later passes,
                // and it is released when another one replaces it.
                u.samplesHeld = true;
            }
            u.builder(*spare_, u.applied, u.appliedSamples);
        }
        // The former current model becomes the spare that the next build overwrites. The manager
        // must get the new one before the engine lock is released.
        current_.swap(spare_);
        manager_->updateFromParams(u.applied, u.appliedSamples, *current_);
        if (fromUpdateThread && grade == 2) {
            manager_->resetProcessingState();
            manager_->silenceOutput();
            manager_->beginFadeIn();
        }
        ScopedLock status(*statusLock_);
        manager_->initStatus(*status_, *current_);
        ++status_->changeCounter;
    }
    u.lastGrade.store(grade);
    u.applications.fetch_add(1);
    if (takeRender) renderLock_.unlock();
    return true;
}

void VPiano::updateThreadLoop() {
    setCurrentThreadRole(ThreadRole::kModelUpdate);
    ModelUpdateState& u = *update_;
    while (u.threadRunning.load()) {
        {
            // The wait does not test the generations first. A submission made while another was
            // being applied is noticed at the latest when the 50 ms run out. The lock is released
            // before applyPendingParams, which takes it again.
            ScopedLock pending(u.pendingLock);
            (void)u.updateWake.timedWait(u.pendingLock, kWakeWaitMs);
        }
        if (u.threadRunning.load() && isRunning() && u.appliedGeneration.load() != u.submittedGeneration.load())
            applyPendingParams(true);
    }
}

void VPiano::updateThreadMain(void* piano) { static_cast<VPiano*>(piano)->updateThreadLoop(); }

void VPiano::startUpdateThread() {
    ModelUpdateState& u = *update_;
    if (u.thread.isRunning()) return;
    // Set before the start, since the loop would end at its first test if it still read false.
    u.threadRunning.store(true);
    u.thread.setEntry(&VPiano::updateThreadMain, this);
    if (!u.thread.start()) {
        u.threadRunning.store(false);
        warningNotice("The model-update thread could not start; parameter changes apply on the message thread.");
    }
}

void VPiano::stopUpdateThread() {
    if (!update_) return;
    ModelUpdateState& u = *update_;
    if (!u.thread.isRunning()) return;
    // Clearing the flag also ends a wait in waitForFadeOut. The join still lasts until an
    // application in progress has finished.
    u.threadRunning.store(false);
    {
        ScopedLock pending(u.pendingLock);
        (void)u.updateWake.signal();
    }
    u.thread.join();
}

}  // namespace qndl
