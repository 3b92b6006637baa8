// SPDX-License-Identifier: GPL-3.0-or-later
// The concert grand played through the program's engine: its data from the
// instrument builder's library, the model built by the real model builder
// through the engine front, single notes rendered offline on one core.
// Without recordings unless asked: what is measured is the modelled string
// sound.
//
// Units: MIDI keys and velocities (1..127), seconds, the engine rate in Hz;
// the take is the first host channel.
//
// The calling thread posts and renders in the audio thread's role.
// Failure: a model update that does not complete leaves built() false; a
// built-in preset that cannot be read gives false.
//
//   test::GrandRig grand;                      // reverb off
//   test::GrandTake t = grand.play(60, 80, 3.0, 0.5);
//   double f0 = grand.note(60)->frequency.value();
#pragma once

#include "model/engine_front.h"
#include "model/piano_model.h"
#include "params/engine/engine_description.h"
#include "params/records/instrument_data.h"
#include "params/sync/all_user_params_record.h"
#include "synth/samples/sample_manager.h"
#include "synth/samples/sample_set.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qndl::test {

struct GrandSetup {
    // The program's defaults for the room and the resonance, or the dry
    // sound of the strings.
    static GrandSetup programDefaults() { return {true, true}; }

    bool reverb = false;    // the room reverb (on by default in the program)
    bool resonance = true;  // the sympathetic resonance at its default
    // The grand's recordings (attack, key release, pedal noises) from the
    // built grands data file, as the program plays them.
    bool recordings = false;
    // The values the rig starts from (a preset's, completed with the
    // instrument's defaults); null: the instrument's defaults alone.
    const UserValues* preset = nullptr;
};

// The values of a preset of the built grands data file, by name, as the
// program reads them (the user gets "Concert" first).
[[nodiscard]] bool builtInGrandPreset(const std::string& name, UserValues& values);

struct GrandTake {
    std::vector<float> left;
    size_t releaseAt = 0;   // frame of the note off
    bool allNormal = true;  // every sample finite and not denormal
};

class GrandRig {
public:
    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 256;

    // `edit` changes the grand's data before the model is built (for
    // measurements of a variation).
    explicit GrandRig(GrandSetup setup = {}, const std::function<void(InstrumentData&)>& edit = {});
    ~GrandRig();
    GrandRig(const GrandRig&) = delete;
    GrandRig& operator=(const GrandRig&) = delete;

    // The model's note of a key, or null when the key has none.
    const NoteModel* note(int key) const;
    const PianoModel& model() const { return front_->currentModel(); }
    // Whether the model build graded the update as complete (grade 3).
    bool built() const { return built_; }

    // Plays the key at the velocity, holds it, releases it and renders the
    // tail; every voice is stopped afterwards.
    GrandTake play(int key, int velocity, double heldSeconds, double tailSeconds);

    // The pieces of a passage: an engine event (velocities and pedal
    // values 0..1) and the rendering of the next seconds into a take.
    void post(std::int32_t type, int key, float value);
    void render(double seconds, GrandTake& take);
    // Stops every voice and clears the engine's running state.
    void reset();

    InstrumentData data;

private:
    RParam param_;
    std::unique_ptr<UStreamProvider> recordings_;  // the data file the sample set points into
    SampleSet samples_;
    SampleManager sampleManager_;
    Aup aup_{AupCopy::kRealTime};
    std::unique_ptr<VPiano> front_;
    bool built_ = false;
};

}  // namespace qndl::test
