// SPDX-License-Identifier: GPL-3.0-or-later
// An engine front over test voices with an 88-note model (MIDI 21 to 108,
// equal temperament, key index = note - 21), applied through the front's
// model swap, for engine tests:
//     EngineRig rig;                 // configured, reset, silent
//     rig.note(60, 0.5f);            // a note on at offset 0
//     const SampleChunk& out = rig.render(256);
#pragma once

#include "bas/thread_role.h"
#include "dsp/sample_chunk.h"
#include "model/engine_front.h"
#include "model/piano_model.h"
#include "params/engine/engine_description.h"
#include "params/sync/all_user_params_record.h"
#include "synth/engine_warnings.h"
#include "synth/samples/sample_set.h"
#include "synth/synth_manager.h"
#include "tests/support/manual_clock.h"
#include "tests/support/test_voice.h"

#include <optional>
#include <cmath>

namespace qndl::test {

inline constexpr int kRigFirstNote = 21;
inline constexpr int kRigNotes = 88;

inline void fillTestModel(PianoModel& model, float rate) {
    model.notes.resize(kRigNotes);
    for (int i = 0; i < kRigNotes; ++i) {
        NoteModel& note = model.notes[static_cast<size_t>(i)];
        note.index = i;
        note.key = kRigFirstNote + i;
        note.pitch = static_cast<float>(note.key);
        note.frequency.set(440.0f * std::pow(2.0f, static_cast<float>(note.key - 69) / 12.0f));
        note.engineRate.set(rate);
        note.strikePointFine = 1.0f;
        note.sharedParams = &model.shared;
    }
    model.scaleSize = 12;
    model.notesBelowBase = 60 - kRigFirstNote;  // the default mapping starts at note 60
    model.instrumentName = "Test";
    model.instrumentCode = 7;
}

struct EngineRigOptions {
    int hostChannels = 2;
    int polyphony = 48;
    int blockSize = 64;
    float rate = 44100.0f;
    int outputMode = 1;
    bool overloadDetection = true;
    bool limiter = false;    // the output limiter ("Limiter Switch")
    bool multicore = false;  // test voices leave the worker nothing to do
};

class EngineRig {
public:
    using Options = EngineRigOptions;

    EngineRig() : EngineRig(Options{}) {}
    explicit EngineRig(const Options& options) : options_(options) {
        // The load measurement reads the clock: unless the test set a clock
        // of its own, the rig's clock stands still, so a busy machine never
        // looks like an overloaded engine and stops the voices under test.
        if (clockSource() == nullptr) stillClock_.emplace();
        rearmEngineWarnings();
        TestVoice::renderHook = nullptr;
        TestVoice::runAway = false;
        TestVoice::fastDecays = 0;
        TestVoice::starts = 0;
        TestVoice::reportSilentSecond = false;
        EngineSettings& s = params.engineSettings();
        s.hostOutputChannels = options.hostChannels;
        s.polyphony = options.polyphony;
        s.blockSize = options.blockSize;
        s.hostSampleRate = options.rate;
        s.requestedEngineRate = static_cast<int>(options.rate);
        s.cpuOverloadDetection = options.overloadDetection ? 1 : 0;
        s.multicore = options.multicore ? 1 : 0;
        params.userValues().strikePoint = 0.125f;
        params.userValues().outputMode = options.outputMode;
        params.userValues().limiterSwitch = options.limiter ? 1 : 0;
        apply();
        piano.reset();
    }
    ~EngineRig() {
        TestVoice::renderHook = nullptr;
        TestVoice::runAway = false;
    }

    // Builds a fresh test model in the spare slot and swaps it in.
    void apply() {
        params.buildOutputList();
        params.updateCaches();
        fillTestModel(piano.spareModel(), options_.rate);
        piano.swapInSpareModel(params, samples);
    }

    bool post(std::int32_t type, float value, int offset = 0, int note = 0, int channel = 0) {
        EngineEvent e;
        e.type = type;
        e.value = value;
        e.offset = offset;
        e.note = note;
        e.channel = channel;
        return piano.postEvent(e);
    }
    bool note(int midi, float velocity, int offset = 0, int channel = 0) {
        return post(kEngineEventNoteOn, velocity, offset, midi, channel);
    }
    bool noteOff(int midi, float release = 0.5f, int offset = 0, int channel = 0) {
        return post(kEngineEventNoteOff, release, offset, midi, channel);
    }

    // One host block; the chunk is reallocated only when the size changes.
    SampleChunk& render(int frames) {
        if (host.frames() != frames || host.channels() != options_.hostChannels)
            host.resize(options_.hostChannels, frames);
        ScopedThreadRole audio(ThreadRole::kAudio);
        piano.render(host, info, 0);
        return host;
    }
    // Host blocks of the given size covering at least the given seconds.
    void renderSeconds(double seconds, int frames = 64) {
        const int blocks = static_cast<int>(std::ceil(seconds * options_.rate / frames));
        for (int i = 0; i < blocks; ++i) render(frames);
    }

    const SynthManager& manager() const { return piano.manager(); }
    const TestVoice* voiceOf(int midi) const {
        const auto& keys = manager().keys();
        return static_cast<const TestVoice*>(keys[static_cast<size_t>(midi - kRigFirstNote)].voices);
    }
    unsigned voicesInUse() const { return manager().pool().inUseCount(); }

    Aup aup{AupCopy::kRealTime};
    VPiano piano{nullptr, aup.engineStatusLink(), &TestVoice::make};
    RParam params;
    SampleSet samples;
    RenderInfo info;
    SampleChunk host;

private:
    std::optional<ManualClock> stillClock_;
    Options options_;
};

}  // namespace qndl::test
