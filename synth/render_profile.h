// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's per-stage profiling record: one stopwatch and one count
// for each timed stage of the synthesis engine; the per-thread switch an
// engine turns off while it renders with nobody reading its times (offline
// without overload detection), and the stage timer that follows it.
//
// Threads: any (atomics only): the audio and worker threads write, displays
// read; the switch belongs to the thread that sets it.
//
//     const ScopedRenderTiming timing(measured);          // per render call
//     StageTiming stage(renderProfile().roomReverb);      // in a stage
//     stage.count(frames);
#pragma once

#include "bas/timing.h"

#include <cstdint>

namespace qndl {

// One timed stage of the renderer: its stopwatch and its operation or
// frame count.
struct SynthStats {
    Stopwatch stopwatch;
    ProfileCounter operations;
};

// The process-wide render profiling record, shared by every engine in the
// process. Only the audio and worker threads write it; displays read it.
struct RenderProfile {
    static constexpr int kWorkerThreads = 4;

    SynthStats voicesAudioThread;
    SynthStats voicesWorker[kWorkerThreads];
    SynthStats resonanceBank;        // sample processing of the resonance bank
    SynthStats resonanceBankUpdate;  // resonator updates of its implementation
    SynthStats outputMeter;
    SynthStats bodyRenderer;
    SynthStats roomReverb;
    SynthStats microphoneRenderers;
    SynthStats pedalNoise;
    ProfileCounter voiceBlocksOnAudioThread;
};

RenderProfile& renderProfile() noexcept;

// Whether the stages rendering on this thread time themselves on the
// profile; on unless a ScopedRenderTiming turned it off.
bool renderTimingOn() noexcept;

// Sets the switch of this thread for its life, then restores it.
class ScopedRenderTiming {
public:
    explicit ScopedRenderTiming(bool on) noexcept;
    ~ScopedRenderTiming();
    ScopedRenderTiming(const ScopedRenderTiming&) = delete;
    ScopedRenderTiming& operator=(const ScopedRenderTiming&) = delete;

private:
    bool previous_;
};

// Times its own life on a stage's stopwatch and adds the stage's
// operations, while the switch is on; else it reads no clock and leaves
// the stage's record alone.
class StageTiming {
public:
    explicit StageTiming(SynthStats& stats) noexcept : stats_(renderTimingOn() ? &stats : nullptr) {
        if (stats_) stats_->stopwatch.start();
    }
    ~StageTiming() {
        if (stats_) stats_->stopwatch.stop();
    }
    StageTiming(const StageTiming&) = delete;
    StageTiming& operator=(const StageTiming&) = delete;

    void count(std::uint64_t operations) noexcept {
        if (stats_) stats_->operations.add(operations);
    }

private:
    SynthStats* stats_;
};

}  // namespace qndl
