// SPDX-License-Identifier: GPL-3.0-or-later
// A built-in instrument played through the program's engine: its data from
// the instrument builder's recipe, the model built by the real model
// builder through the engine front, single notes rendered offline on one
// core.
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
//   test::InstrumentRig grand;                      // the grand, reverb off
//   test::InstrumentRig upright({.instrument = "upright"});
//   test::NoteTake t = grand.play(60, 80, 3.0, 0.5);
//   double f0 = grand.note(60)->frequency.value();
#pragma once

#include "model/engine_front.h"
#include "model/piano_model.h"
#include "params/engine/engine_description.h"
#include "params/records/instrument_data.h"
#include "params/sync/all_user_params_record.h"
#include "synth/samples/sample_manager.h"
#include "synth/samples/sample_set.h"
#include "tests/support/engine_player.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qndl::test {

struct RigSetup {
    // The program's defaults for the room and the resonance, or the dry
    // sound of the strings.
    static RigSetup programDefaults() { return {"grand", true, true}; }

    // The instrument recipe's name (tools/instrument_builder), or one of
    // its variants' records ("<recipe>_<variant>").
    std::string instrument = "grand";
    bool reverb = false;    // the room reverb (on by default in the program)
    bool resonance = true;  // the sympathetic resonance at its default
    // The instrument's recordings (attack, key release, pedal noises) from
    // its built data file, as the program plays them.
    bool recordings = false;
    // The values the rig starts from (a preset's, completed with the
    // instrument's defaults); null: the instrument's defaults alone.
    const UserValues* preset = nullptr;
};

// The values of a preset of the built data file of an instrument recipe,
// by name, as the program reads them (the user gets "Concert" first).
[[nodiscard]] bool builtInPreset(const std::string& name, UserValues& values, const std::string& instrument = "grand");
// The names of the presets of that data file, in its order (empty when it
// cannot be read).
std::vector<std::string> builtInPresetNames(const std::string& instrument);

struct NoteTake {
    std::vector<float> left;
    size_t releaseAt = 0;   // frame of the note off
    bool allNormal = true;  // every sample finite and not denormal
};

class InstrumentRig {
public:
    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 256;

    // `edit` changes the instrument's data before the model is built (for
    // measurements of a variation). An unknown instrument is a broken test.
    explicit InstrumentRig(RigSetup setup = {}, const std::function<void(InstrumentData&)>& edit = {});
    ~InstrumentRig();
    InstrumentRig(const InstrumentRig&) = delete;
    InstrumentRig& operator=(const InstrumentRig&) = delete;

    // The model's note of a key, or null when the key has none.
    const NoteModel* note(int key) const;
    const PianoModel& model() const;
    // Whether the model build graded the update as complete (grade 3).
    bool built() const;

    // Plays the key at the velocity, holds it, releases it and renders the
    // tail; every voice is stopped afterwards.
    NoteTake play(int key, int velocity, double heldSeconds, double tailSeconds);

    // The pieces of a passage: an engine event (velocities and pedal
    // values 0..1) and the rendering of the next seconds into a take.
    void post(std::int32_t type, int key, float value);
    void render(double seconds, NoteTake& take);
    // Stops every voice and clears the engine's running state.
    void reset();
    // A restrike's older vibration folded into the new voice (the default)
    // or kept in its own voice (the plain form).
    void setRestrikeFolding(bool on);
    // Voices sounding now.
    unsigned voicesInUse() const;

    InstrumentData data;

private:
    RParam param_;
    std::unique_ptr<UStreamProvider> recordings_;  // the data file the sample set points into
    SampleSet samples_;
    std::unique_ptr<EnginePlayer> player_;
};

// The T60 of partial 1 (fromSeconds-toSeconds of a note held toSeconds;
// 0.3-3 s unless given) of every key of the instrument's range at the
// velocity, lowest key first. A note that dies more than about 90 dB
// within the span ends there (the engine stops a silent voice): its
// figure would come out short.
std::vector<double> partialT60ByKey(InstrumentRig& rig, int velocity, double fromSeconds = 0.3,
                                    double toSeconds = 3.0);
// The T60 (s) of each mode of every key of the instrument's range, from
// the model's decay rates alone (nothing is played), lowest key first;
// a key without a note gives an empty row.
std::vector<std::vector<double>> modeT60ByKey(const InstrumentRig& rig);
// Mode 1 along the keys and the upper modes against it, over the rows of
// modeT60ByKey: whether mode 1's T60 never rises from one key to the
// next, its largest fall from one key to the next (a fraction of the
// lower key's), and the least that mode 1 outlasts modes 2 .. upperModes + 1
// on any key (T60 over T60; 0 when a key lacks them).
struct KeyDecayFigures {
    bool falling = true;
    double largestFall = 0.0;
    double leastUpperRatio = 1e9;
};
KeyDecayFigures keyDecayFigures(const std::vector<std::vector<double>>& rows, size_t upperModes);
// Each value replaced by the median of it and its two neighbours on
// either side (fewer at the ends).
std::vector<double> medianOfFive(const std::vector<double>& values);

}  // namespace qndl::test
