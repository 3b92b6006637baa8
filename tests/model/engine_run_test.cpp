// SPDX-License-Identifier: GPL-3.0-or-later
// A note from event to audio through a model built from the synthetic
// instrument and a parameter set with every stage after the voices on:
// resonance bank, pedal noise from the acquired recordings, wah, tremolo,
// binaural head filter, limiter and resampling to a 2:1 host rate. The
// voices are the test voices (a sine per note).
#include "bas/thread_role.h"
#include "model/engine_front.h"
#include "model/piano_model.h"
#include "model/piano_model_builder.h"
#include "params/engine/engine_settings.h"
#include "params/records/user_values.h"
#include "synth/engine_stages.h"
#include "synth/samples/sample_manager.h"
#include "synth/synth_manager.h"
#include "tests/support/synthetic_instrument.h"
#include "tests/support/test_voice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

TEST(EngineRun, ANoteSoundsThroughEveryStage) {
    test::SyntheticInstrument piano;
    UserValues& user = piano.param.userValues();
    user.outputMode = 4;
    user.limiterSwitch = 1;
    user.wahSwitch = 1;
    user.tremoloSwitch = 1;
    user.tremoloDepth = 3.0f;
    user.sympatheticResonance = 1.0f;
    user.actionNoisesSwitch = 1;
    user.pedalNoise = 0.0f;
    EngineSettings& settings = piano.param.engineSettings();
    settings.hostOutputChannels = 2;
    settings.hostSampleRate = 48000.0f;
    settings.requestedEngineRate = 24000;
    piano.refresh();

    test::TestVoice::resonanceSendLevel = 1.0f;
    SampleManager samples;
    Aup aup{AupCopy::kRealTime};
    VPiano front(&samples, aup.engineStatusLink(), &test::TestVoice::make);
    front.setModelBuilder(&buildPianoModel);
    front.submitParams(piano.param, piano.samples);
    front.applyPendingParamsNow();
    ASSERT_EQ(front.updateState().lastGrade.load(), 3);

    const SynthManager& manager = front.manager();
    const EngineStages& stages = manager.stages();
    EXPECT_FLOAT_EQ(manager.engineRate(), 24000.0f);
    EXPECT_GT(stages.harpBank.resonatorCount(), 0);
    EXPECT_TRUE(stages.limiter.isActive());
    EXPECT_TRUE(stages.headFilter.isActive());

    RenderInfo info;
    info.realTime = false;
    SampleChunk host(2, 256);
    auto post = [&](std::int32_t type, float value, int note = 0) {
        EngineEvent e;
        e.type = type;
        e.value = value;
        e.note = note;
        EXPECT_TRUE(front.postEvent(e));
    };
    post(kEngineEventSustain, 1.0f);
    post(kEngineEventNoteOn, 0.8f, 60);
    ScopedThreadRole audio(ThreadRole::kAudio);  // the rest runs as the host's audio thread
    double energy = 0.0, resonance = 0.0;
    float largest = 0.0f;
    for (int b = 0; b < 200; ++b) {
        front.render(host, info, 0);
        energy += host.sumOfSquares();
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < host.frames(); ++f) {
                ASSERT_TRUE(std::isfinite(host.at(c, f)));
                largest = std::max(largest, std::fabs(host.at(c, f)));
            }
        resonance += stages.resonance.sumOfSquares();
        if (b == 1) {
            EXPECT_EQ(stages.pedalDown.sounding(), 1u);
        }
    }
    EXPECT_GT(energy, 1.0);
    EXPECT_LT(largest, 4.0f);
    EXPECT_GT(resonance, 0.0);  // the undamped strings ring
    EXPECT_FALSE(stages.wah.isIdle());
    EXPECT_TRUE(stages.tremolo.isActive());
    front.shutdown();
    test::TestVoice::resonanceSendLevel = 0.0f;
}

}  // namespace
}  // namespace qndl
