// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's per-stage profiling record: one stopwatch and one count
// for each timed stage of the synthesis engine.
//
// Threads: any (atomics only): the audio and worker threads write, displays
// read.
#pragma once

#include "bas/timing.h"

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

}  // namespace qndl
