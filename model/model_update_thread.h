// SPDX-License-Identifier: GPL-3.0-or-later
// The model-update thread and the graded model swap of the engine front
// (`VPiano::submitParams`, `applyPendingParams`, `updateThreadLoop` and
// their state, `ModelUpdateState`). A submitted parameter set is built into
// the spare model beside the running engine and swapped in: grade 1
// between two audio blocks, grade 2 behind a 40 ms fade-out and fade-in,
// grade 3 with the engine stopped and the sample set acquired anew.
//
// Units: generations count submissions; waits in milliseconds.
//
// Threads: message (submit, apply now, start, stop); model-update; audio (no lock, no allocation)
// The audio thread only signals the render-done condition after a block.
//
// Failure: a second application entered while one runs is a broken
// invariant ("vpn" 160), as is a sample set whose engine rate lies outside
// (1000, 1000000) ("vpn" 243). A sample set the manager cannot load fully
// is applied with what it has (the missing sounds stay silent). An
// application that gives up because newer parameters arrived is no error:
// the next pass applies them.
//
//     piano.setModelBuilder(&buildPianoModel);
//     piano.submitParams(params, samples);     // from the message thread
//     piano.startUpdateThread();               // or applyPendingParamsNow()
#pragma once

#include "bas/mutex.h"
#include "params/engine/engine_description.h"
#include "synth/samples/sample_set.h"

#include <atomic>

namespace qndl {

class PianoModel;
class Param;

// Builds a model from a parameter set and its acquired samples.
using ModelBuilder = void (*)(PianoModel& model, const Param& set, const SampleSet& samples);

// The grade of an update from the applied (old) to the submitted (new)
// parameter set: 3 for another instrument or output layout (and, decided
// by the caller, the first application or another sample set), 2 for the
// changes that move sound paths or the tuning's size, 1 for the rest.
int updateGrade(const Param& applied, const Param& submitted);

struct ModelUpdateState {
    ModelUpdateState();
    ~ModelUpdateState();

    RParam submitted;
    RParam applied;
    SampleSet submittedSamples;
    SampleSet appliedSamples;
    bool samplesHeld = false;
    std::atomic<int> submittedGeneration{0};
    std::atomic<int> appliedGeneration{-1};
    int applyDepth = 0;
    std::atomic<bool> threadRunning{false};
    Mutex pendingLock;
    Condition updateWake;
    Thread thread;
    ModelBuilder builder = nullptr;
    // The grade of the last completed application and how many completed.
    std::atomic<int> lastGrade{0};
    std::atomic<int> applications{0};
};

}  // namespace qndl
