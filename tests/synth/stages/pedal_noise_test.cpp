// SPDX-License-Identifier: GPL-3.0-or-later
// Pedal noise measured: the trigger speed and level, the wait for a slow
// pedal, the fade once the pedal is back, the pedal-up generator, the 16
// voices, a recording shorter than a block and recordings of other channel
// counts; a generator at rest stays silent.
#include "synth/stages/pedal_noise.h"

#include "bas/notices.h"
#include "dsp/sample_chunk.h"
#include "synth/samples/sample_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 64;
constexpr float kTime = 0.01f;  // W = 30 ms
constexpr float kGain = 0.5f;

// Stereo: 1 left, -0.5 right; otherwise every channel of a frame is
// 1, 2, 3...
SampleBuffer recording(int frames, int channels = 2) {
    SampleBuffer b;
    b.channels = channels;
    b.frames = frames;
    b.sampleRate = kRate;
    const unsigned n = static_cast<unsigned>(std::max(channels, 1) * frames);
    b.samples.allocate(n);
    for (unsigned i = 0; i < n; ++i)
        b.samples[i] = channels == 2 ? (i % 2 == 0 ? 1.0f : -0.5f) : static_cast<float>(i % std::max(channels, 1) + 1);
    return b;
}

struct Woosh {
    explicit Woosh(int frames = 48000 * 4) : sample(recording(frames)) { woosh.setup(kRate, kTime, &sample, kGain); }
    // One block at pedal x; returns the left output.
    SampleChunk& block(float x) {
        out.clear();
        woosh.process(out, x);
        return out;
    }
    SampleBuffer sample;
    PedalWoosh woosh;
    SampleChunk out{2, kBlock};
};

TEST(PedalWoosh, AJumpDownFiresAtOnceAtFullSpeed) {
    Woosh w;
    w.block(0.0f);
    SampleChunk& out = w.block(1.0f);
    ASSERT_EQ(w.woosh.sounding(), 1u);
    const float level = kGain / (3.0f * kTime);
    EXPECT_FLOAT_EQ(out.at(0, 0), level);
    EXPECT_FLOAT_EQ(out.at(1, 0), -0.5f * level);
    // Held down: no fade.
    EXPECT_FLOAT_EQ(out.at(0, kBlock - 1), level);
}

TEST(PedalWoosh, ASlowPedalFiresWithTheTravelMeasuredAfterTheCrossing) {
    // Onwards from 0.2 to 0.21 over the next block: 0.01 in two blocks.
    Woosh moving;
    moving.block(0.0f);
    moving.block(0.2f);
    moving.block(0.21f);
    ASSERT_EQ(moving.woosh.sounding(), 1u);
    EXPECT_NEAR(moving.woosh.voice(0).gain, kGain * 0.01f / (2 * kBlock / kRate), 1e-4f);
    // Held at 0.2: the measure ends after 2W (60 ms, 46 blocks) with no travel.
    Woosh held;
    held.block(0.0f);
    int blocks = 0;
    do {
        held.block(0.2f);
        ++blocks;
    } while (held.woosh.isMeasuring() && blocks < 1000);
    EXPECT_EQ(blocks, 46);
    EXPECT_EQ(held.woosh.sounding(), 0u);
}

TEST(PedalWoosh, APedalBackBeforeTheMeasureEndsMakesNoNoise) {
    Woosh w;
    w.block(0.0f);
    w.block(0.2f);
    w.block(0.1f);
    EXPECT_FALSE(w.woosh.isMeasuring());
    EXPECT_EQ(w.woosh.sounding(), 0u);
}

TEST(PedalWoosh, ANoiseFadesBy45DbPerSecondOnceThePedalIsBack) {
    Woosh w;
    w.block(1.0f);
    w.block(1.0f);
    const float held = w.woosh.voice(0).gain;
    const int second = static_cast<int>(kRate) / kBlock;
    for (int b = 0; b < second; ++b) w.block(0.0f);
    ASSERT_EQ(w.woosh.sounding(), 1u);
    EXPECT_NEAR(20.0 * std::log10(w.woosh.voice(0).gain / held), -45.0, 0.1);
}

TEST(PedalWoosh, ThePedalUpGeneratorFiresBelow122Of127) {
    Woosh w;
    for (float pedal : {1.0f, 123.0f / 127.0f}) w.block(1.0f - pedal);
    EXPECT_EQ(w.woosh.sounding(), 0u);
    EXPECT_FALSE(w.woosh.isMeasuring());
    w.block(1.0f - 121.0f / 127.0f);
    EXPECT_TRUE(w.woosh.isMeasuring());
}

// The pedal-up generator is fed 1 - pedal, so its input rests at 1: a
// pedal that never moved makes no noise when the engine first runs (it
// used to fire at full speed with the first note of every render), nor
// after a reset; the pedal coming back up still sounds.
TEST(PedalWoosh, ThePedalUpGeneratorIsSilentWhileThePedalRests) {
    SampleBuffer sample = recording(48000);
    PedalWoosh up(1.0f);
    up.setup(kRate, kTime, &sample, kGain);
    SampleChunk out{2, kBlock};
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 4; ++i) up.process(out, 1.0f);
        EXPECT_EQ(up.sounding(), 0u) << pass;
        EXPECT_FALSE(up.isMeasuring()) << pass;
        up.reset();
    }
    up.process(out, 0.0f);
    up.process(out, 1.0f);
    EXPECT_EQ(up.sounding(), 1u);
}

TEST(PedalWoosh, SixteenNoisesOverlapAndTheNextIsDropped) {
    Woosh w;
    for (int i = 0; i < 20; ++i) {
        w.block(0.0f);
        w.block(1.0f);
    }
    EXPECT_EQ(w.woosh.sounding(), 16u);
}

TEST(PedalWoosh, ARecordingShorterThanABlockSoundsItsFramesAndEnds) {
    Woosh w(10);
    SampleChunk& out = w.block(1.0f);
    EXPECT_NE(out.at(0, 9), 0.0f);
    EXPECT_EQ(out.at(0, 10), 0.0f);
    EXPECT_EQ(w.woosh.sounding(), 0u);
}

TEST(PedalWoosh, NoRecordingOrNoWindowKeepsItSilent) {
    PedalWoosh woosh;
    woosh.setup(kRate, kTime, nullptr, kGain);
    SampleChunk out(2, kBlock);
    woosh.process(out, 1.0f);
    EXPECT_EQ(woosh.sounding(), 0u);
    SampleBuffer b = recording(1000);
    woosh.setup(kRate, 0.0f, &b, kGain);
    woosh.process(out, 0.0f);
    woosh.process(out, 1.0f);
    EXPECT_EQ(woosh.sounding(), 0u);
}

TEST(PedalWoosh, AMonoRecordingSoundsOnBothChannels) {
    SampleBuffer mono = recording(1000, 1);
    PedalWoosh woosh;
    woosh.setup(kRate, kTime, &mono, kGain);
    SampleChunk out(2, kBlock);
    woosh.process(out, 1.0f);
    ASSERT_EQ(woosh.sounding(), 1u);
    const float level = kGain / (3.0f * kTime);
    for (int f : {0, kBlock - 1}) {
        EXPECT_FLOAT_EQ(out.at(0, f), level) << f;
        EXPECT_FLOAT_EQ(out.at(1, f), level) << f;
    }
    // 1000 frames of one channel: over after 16 blocks.
    for (int b = 1; b < 16; ++b) woosh.process(out, 1.0f);
    EXPECT_EQ(woosh.sounding(), 0u);
}

TEST(PedalWoosh, ARecordingOfAnotherChannelCountIsRefusedOnceAndStaysSilent) {
    const int before = warningCount();
    for (int channels : {0, 3, 6}) {
        SampleBuffer odd = recording(1000, channels);
        PedalWoosh woosh;
        woosh.setup(kRate, kTime, &odd, kGain);
        SampleChunk out(2, kBlock);
        woosh.process(out, 0.0f);
        woosh.process(out, 1.0f);
        EXPECT_EQ(woosh.sounding(), 0u) << channels;
        EXPECT_EQ(out.at(0, 0), 0.0f) << channels;
    }
    EXPECT_EQ(warningCount() - before, 1);
}

}  // namespace
}  // namespace qndl
