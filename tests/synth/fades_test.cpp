// SPDX-License-Identifier: GPL-3.0-or-later
// The fades around a model update, measured on the manager's output: a
// 40 ms fade-out to silence, then, after the processing state is reset, a
// 40 ms fade-in of the voices.
#include "bas/thread_role.h"
#include "tests/support/engine_rig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qndl;
using namespace qndl::test;

namespace {
// A manager of its own, configured like the rig's, rendering 64-frame
// host blocks of a held A4.
struct FadeBench {
    FadeBench() : pool(&TestVoice::make), manager(pool) {
        params.engineSettings().hostOutputChannels = 2;
        params.userValues().strikePoint = 0.125f;
        params.userValues().limiterSwitch = 0;  // levels measured unlimited
        params.buildOutputList();
        params.updateCaches();
        fillTestModel(model, 44100.0f);
        manager.updateFromParams(params, samples, model);
        EngineEvent note;
        note.note = 69;
        note.value = 0.5f;
        EXPECT_TRUE(manager.postEvent(note));
        for (int i = 0; i < 20; ++i) block();
    }
    // Peak of channel 0 over the next 64 frames.
    float block() {
        ScopedThreadRole audio(ThreadRole::kAudio);
        manager.renderHostBlock(host, info, 0);
        float peak = 0.0f;
        for (int f = 0; f < 64; ++f) peak = std::max(peak, std::fabs(host.at(0, f)));
        return peak;
    }
    NoteGeneratorPool pool;
    SynthManager manager;
    RParam params;
    SampleSet samples;
    PianoModel model;
    RenderInfo info;
    SampleChunk host{2, 64};
};
}  // namespace

TEST(Fades, UpdateFadeOutThenRestartFadeIn) {
    FadeBench bench;
    const float full = bench.block();
    ASSERT_GT(full, 0.1f);
    EXPECT_FALSE(bench.manager.isReadyForUpdate());

    bench.manager.beginUpdateFadeOut();
    // 40 ms = 1764 frames: about 28 blocks of 64 to reach silence.
    std::vector<float> out;
    for (int i = 0; i < 30; ++i) out.push_back(bench.block());
    EXPECT_LT(out[0], full);
    for (size_t i = 1; i < 27; ++i) EXPECT_LT(out[i], out[i - 1] + 1e-6f) << i;
    EXPECT_LT(out[20], 0.05f * full);
    EXPECT_EQ(out[29], 0.0f);
    EXPECT_TRUE(bench.manager.isReadyForUpdate());

    // The swap: state reset, output silenced, voices faded back in. The
    // configuration puts the update fade back to 1.
    bench.manager.updateFromParams(bench.params, bench.samples, bench.model);
    bench.manager.resetProcessingState();
    bench.manager.silenceOutput();
    bench.manager.beginFadeIn();
    std::vector<float> in;
    for (int i = 0; i < 32; ++i) in.push_back(bench.block());
    EXPECT_EQ(in[0], 0.0f);  // the latency block after the reset
    EXPECT_LT(in[2], 0.1f * full);
    for (size_t i = 3; i < 28; ++i) EXPECT_GE(in[i] + 1e-6f, in[i - 1]) << i;
    EXPECT_NEAR(in[31], full, 0.02f * full);
}

TEST(Fades, AVolumeChangeWhileSoundingGlidesAt60DecibelsPerSecond) {
    FadeBench bench;
    const float full = bench.block();
    bench.params.userValues().volume = -30.0f;
    bench.manager.updateFromParams(bench.params, bench.samples, bench.model);
    // 30 dB at 60 dB per second: half a second.
    const float after250ms = [&] {
        float peak = 0.0f;
        for (int i = 0; i < 173; ++i) peak = bench.block();
        return peak;
    }();
    EXPECT_NEAR(20.0f * std::log10(after250ms / full), -15.0f, 1.0f);
    for (int i = 0; i < 180; ++i) bench.block();
    EXPECT_NEAR(20.0f * std::log10(bench.block() / full), -30.0f, 0.2f);
}
