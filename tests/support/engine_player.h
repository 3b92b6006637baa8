// SPDX-License-Identifier: GPL-3.0-or-later
// The engine alone playing one prepared parameter set, as the tests drive
// it: an engine front built from the set (the model's random draws seeded
// alike every time), events posted and whole blocks rendered offline, each
// block handed to the caller. The instrument rig and the built-in presets'
// sound test both play through it.
//
// Units: the set's engine rate; blocks of kBlock frames, two host channels.
//
// Threads: the test's (it plays the audio thread's role while it posts
// and renders).
// Failure: an event the front refuses gives false.
#pragma once

#include "dsp/sample_chunk.h"
#include "model/engine_front.h"
#include "params/engine/engine_description.h"
#include "params/sync/all_user_params_record.h"
#include "synth/samples/sample_manager.h"
#include "synth/samples/sample_set.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qndl::test {

class EnginePlayer {
public:
    static constexpr int kBlock = 256;

    // `param` is prepared (outputs built, caches updated); the front takes
    // it and the samples at once and builds its model before returning.
    EnginePlayer(const RParam& param, const SampleSet& samples);
    ~EnginePlayer();
    EnginePlayer(const EnginePlayer&) = delete;
    EnginePlayer& operator=(const EnginePlayer&) = delete;

    // Whether the model build graded the update as complete (grade 3).
    bool built() const;
    VPiano& front() { return *front_; }
    const VPiano& front() const { return *front_; }
    // The output limiter's current gain (the engine's status).
    float limiterGain();

    bool post(std::int32_t type, int key, float value);
    // Renders whole blocks covering `seconds`, each handed to `block`.
    void render(double seconds, double rate, const std::function<void(const SampleChunk&)>& block);
    // Stops every voice and clears the engine's running state.
    void reset() { front_->reset(); }

private:
    SampleManager samples_;
    Aup aup_{AupCopy::kRealTime};
    std::unique_ptr<VPiano> front_;
};

}  // namespace qndl::test
