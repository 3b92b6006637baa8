// SPDX-License-Identifier: GPL-3.0-or-later
// Output routing: copies in the stereo and mono modes, the level and delay
// matrix in microphone mode.
#include "synth/stages/mixer.h"

#include "dsp/sample_chunk.h"
#include "params/engine/engine_description.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qndl;

namespace {
constexpr int kBlock = 64;
constexpr float kRate = 44100.0f;

RParam outputSet(int mode, int hostChannels) {
    RParam set;
    set.userValues().outputMode = mode;
    set.engineSettings().hostOutputChannels = hostChannels;
    return set;
}

// Source channel i carries the constant i + 1.
SampleChunk constantSources(int channels) {
    SampleChunk sources(channels, kBlock);
    for (int c = 0; c < channels; ++c)
        for (int f = 0; f < kBlock; ++f) sources.at(c, f) = static_cast<float>(c + 1);
    return sources;
}
}  // namespace

TEST(Mixer, CopyModesFeedTheirChannelsAndClearTheRest) {
    struct Case {
        int mode;
        int hostChannels;
        std::vector<float> expected;  // per host channel
    };
    const Case cases[] = {{1, 5, {1, 2, 0, 0, 0}}, {4, 3, {1, 2, 0}}, {2, 2, {1, 1}}, {2, 4, {1, 1, 1, 1}}};
    for (const Case& c : cases) {
        RParam set = outputSet(c.mode, c.hostChannels);
        set.buildOutputList();
        OutputMixer mixer;
        mixer.configure(set, kBlock, kRate);
        const SampleChunk sources = constantSources(static_cast<int>(set.outputSources().size()));
        SampleChunk out(c.hostChannels, kBlock);
        mixer.process(sources, out);
        for (int ch = 0; ch < c.hostChannels; ++ch)
            for (int f = 0; f < kBlock; ++f)
                ASSERT_EQ(out.at(ch, f), c.expected[static_cast<size_t>(ch)]) << "mode " << c.mode << " channel " << ch;
    }
}

TEST(Mixer, MicrophoneModeMixesEveryMicrophoneThroughItsLevelAndDelay) {
    RParam set = outputSet(3, 2);
    auto& mics = set.userValues().mics;
    for (MicSettings& mic : mics) mic.enabled = 0;
    // Microphone 1: 0 dB and 2 ms late to output 0, -60 dB to output 1.
    // Microphone 3: +40 dB (heard as +32 dB) to output 1, 1 ms late, and
    // -6.0206 dB to output 0 at 1 ms: the earliest audible path, so 0.
    mics[1].enabled = 1;
    mics[1].levels = {0.0f, -60.0f, -60.0f, -60.0f, -60.0f};
    mics[1].delays = {0.002f, 0.0f, 0.0f, 0.0f, 0.0f};
    mics[3].enabled = 1;
    mics[3].levels = {-6.0206f, 40.0f, -60.0f, -60.0f, -60.0f};
    mics[3].delays = {0.001f, 0.001f, 0.0f, 0.0f, 0.0f};
    set.buildOutputList();
    ASSERT_EQ(set.outputSources().size(), 2u);
    OutputMixer mixer;
    mixer.configure(set, kBlock, kRate);

    // An impulse on each source at frame 0 of the first block.
    SampleChunk sources(2, kBlock);
    sources.at(0, 0) = 1.0f;
    sources.at(1, 0) = 1.0f;
    SampleChunk out(2, kBlock);
    std::vector<float> left, right;
    for (int block = 0; block < 2; ++block) {
        mixer.process(sources, out);
        for (int f = 0; f < kBlock; ++f) {
            left.push_back(out.at(0, f));
            right.push_back(out.at(1, f));
        }
        sources.clear();
    }
    const int late = static_cast<int>(std::ceil(0.001 * kRate));  // mic 1 is 1 ms behind the earliest path
    EXPECT_NEAR(left[0], 0.5f, 1e-4f);
    EXPECT_NEAR(left[static_cast<size_t>(late)], 1.0f, 1e-4f);
    EXPECT_NEAR(right[0], std::pow(10.0f, 32.0f / 20.0f), 1e-2f);
    float elsewhere = 0.0f;
    for (size_t f = 1; f < right.size(); ++f) elsewhere += std::fabs(right[f]);
    EXPECT_EQ(elsewhere, 0.0f);  // -60 dB contributes nothing
}
