// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's per-stage profiling record: one stopwatch and one count
// for each timed stage of the synthesis engine; the per-thread switch an
// engine turns off while it renders with nobody reading its times (offline
// without overload detection), and the stage timer that follows it.
//
// The finer stages (events, keys and dampers, the stages after the
// resonance) are timed only while the process-wide detail switch is on,
// for measurements that attribute single slow blocks to what ran in them
// (bench/engine_render_bench, bench/plugin_bench); off, as it starts, such a
// timer reads one flag and no clock.
//
// Threads: any (atomics only): the audio and worker threads write, displays
// read; the per-thread switch belongs to the thread that sets it, the
// detail switch to whoever measures.
//
//     const ScopedRenderTiming timing(measured);          // per render call
//     StageTiming stage(renderProfile().roomReverb);      // in a stage
//     stage.count(frames);
//     DetailTiming detail(renderProfile().eventDispatch); // a finer stage
#pragma once

#include "bas/timing.h"

#include <atomic>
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

    // The finer stages, timed while `detailOn` is set.
    SynthStats eventDispatch;  // a block's events: note starts, releases, pedals
    SynthStats noteStarts;     // within them, the voices' start set-up
    SynthStats keyDampers;     // the keys' damper pass of each internal block
    SynthStats voicePass;      // the voices' blocks, mixed (and waits for the worker)
    SynthStats resonancePass;  // the resonance bank and its delay
    SynthStats outputStages;   // body, pedal noise, microphones, effects, mixer, limiter
    std::atomic<bool> detailOn{false};
};

RenderProfile& renderProfile() noexcept;

namespace render_timing_detail {
// This thread's switch (constant-initialised: read without a call).
extern constinit thread_local bool timingOn;
}  // namespace render_timing_detail

// Whether the stages rendering on this thread time themselves on the
// profile; on unless a ScopedRenderTiming turned it off.
inline bool renderTimingOn() noexcept { return render_timing_detail::timingOn; }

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

// Times its own life on a finer stage's stopwatch while the detail switch
// (and this thread's switch) is on.
class DetailTiming {
public:
    explicit DetailTiming(SynthStats& stats) noexcept
        : stats_(renderProfile().detailOn.load(std::memory_order_relaxed) && renderTimingOn() ? &stats : nullptr) {
        if (stats_) stats_->stopwatch.start();
    }
    ~DetailTiming() {
        if (stats_) stats_->stopwatch.stop();
    }
    DetailTiming(const DetailTiming&) = delete;
    DetailTiming& operator=(const DetailTiming&) = delete;

private:
    SynthStats* stats_;
};

}  // namespace qndl
