// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/param_smoother.h"
#include "dsp/sample_chunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace qndl;

namespace {
// Checks SampleChunk, a block of float channels that either owns its samples or views caller
// memory, from layout and storage swapping through mixing and gain to bound checks. The tests fill
// chunks with ramps where sample f of channel ch is scale * (100 * ch + f), so an expected value
// can be worked out by hand and shows which channel and frame it came from. Broken preconditions
// are checked as process deaths, matched on the text of the failed assertion.
SampleChunk ramp(int channels, int frames, float scale) {
    SampleChunk c(channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int f = 0; f < frames; ++f) c.at(ch, f) = scale * float(ch * 100 + f);
    return c;
}
}  // namespace

TEST(SampleChunk, LayoutRoundsTheStrideToFour) {
    SampleChunk c(3, 5);
    EXPECT_EQ(c.channels(), 3);
    EXPECT_EQ(c.frames(), 5);
    // Five frames round up to 8 floats, so channel 2 starts 2 * 8 = 16 floats into the data.
    EXPECT_EQ(c.stride(), 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c.channel(1)) & 15u, 0u);
    EXPECT_EQ(c.channel(2) - c.data(), 16);
    EXPECT_EQ(c.sumOfSquares(), 0.0);
}

TEST(SampleChunk, ViewOverCallerMemory) {
    alignas(16) float storage[16] = {};
    // Six frames take a stride of 8, so two channels fill exactly the 16 floats given.
    SampleChunk view(2u, 6u, storage);
    EXPECT_FALSE(view.isOwning());
    view.at(1, 2) = 4.0f;
    EXPECT_EQ(storage[8 + 2], 4.0f);
    // Two floats in is 8 bytes past a 16-byte boundary, which a view does not accept.
    EXPECT_DEATH(SampleChunk(2u, 6u, storage + 2), "dsp/sive:72: failed assertion");
}

// Chunks of one shape trade their samples without a copy; a view, or a
// chunk of another shape, is refused.
TEST(SampleChunk, SwapStorageTradesTheSamplesOfOwningChunksOfOneShape) {
    SampleChunk a = ramp(1, 64, 1.0f), b = ramp(1, 64, -2.0f);
    const float* aData = a.data();
    const float* bData = b.data();
    ASSERT_TRUE(a.canSwapStorage(b));
    a.swapStorage(b);
    EXPECT_EQ(a.data(), bData);
    EXPECT_EQ(b.data(), aData);
    EXPECT_EQ(a.at(0, 63), -126.0f);
    EXPECT_EQ(b.at(0, 63), 63.0f);
    alignas(16) float storage[64] = {};
    SampleChunk view(1u, 64u, storage);
    const SampleChunk others[] = {ramp(1, 60, 1.0f), ramp(2, 64, 1.0f)};
    EXPECT_FALSE(a.canSwapStorage(view));
    EXPECT_FALSE(view.canSwapStorage(a));
    for (const SampleChunk& other : others) EXPECT_FALSE(a.canSwapStorage(other));
}

TEST(SampleChunk, ChannelCountChangesWithinTheCapacity) {
    SampleChunk c = ramp(4, 8, 1.0f);
    c.setChannelCount(2);
    EXPECT_EQ(c.channels(), 2);
    c.setChannelCount(4, true);  // channels 2 and 3 come back zeroed
    EXPECT_EQ(c.at(3, 7), 0.0f);
    EXPECT_EQ(c.at(1, 7), 107.0f);
    // The capacity is the four channels given at construction, so a fifth is refused.
    EXPECT_DEATH(c.setChannelCount(5), "dsp/schnk:80: failed assertion");
}

TEST(SampleChunk, AddScaledTakesMatchingOrMonoSources) {
    SampleChunk dst = ramp(2, 6, 1.0f);
    const SampleChunk mono = ramp(1, 6, 1.0f), stereo = ramp(2, 6, 1.0f);
    // A mono source feeds both channels: 105 + 0.5 * 5 = 107.5 at channel 1, frame 5.
    dst.addScaled(mono, 0.5f);
    EXPECT_FLOAT_EQ(dst.at(1, 5), 105.0f + 2.5f);
    dst.addScaledPerChannel(stereo, {1.0f, -1.0f});
    EXPECT_FLOAT_EQ(dst.at(0, 3), 3.0f + 1.5f + 3.0f);
    EXPECT_FLOAT_EQ(dst.at(1, 3), 103.0f + 1.5f - 103.0f);
    SampleChunk copy(2, 6);
    copy.copyChannel(0, stereo, 1);
    EXPECT_EQ(copy.at(0, 5), 105.0f);
    EXPECT_EQ(copy.at(1, 5), 0.0f);
    dst.scaleChannels({2.0f, 0.0f});
    EXPECT_FLOAT_EQ(dst.at(0, 3), 15.0f);
    EXPECT_EQ(dst.at(1, 3), 0.0f);
    // Five and six frames share a stride of 8, so the frame counts themselves must be compared.
    const SampleChunk three(3, 6), shorter(2, 5);
    EXPECT_DEATH(dst.addScaled(three, 1.0f), "dsp/schnk:23: failed assertion");
    EXPECT_DEATH(dst.addScaled(shorter, 1.0f), "dsp/schnk:23: failed assertion");
}

TEST(SampleChunk, ApplyGainUsesOneValuePerFrameWhileGliding) {
    SampleChunk c(2, 8);
    for (int ch = 0; ch < 2; ++ch)
        for (int f = 0; f < 8; ++f) c.at(ch, f) = 1.0f;
    ParamSmoother steady(0.5f);
    c.applyGain(steady);
    EXPECT_EQ(c.at(1, 7), 0.5f);

    // The reference takes one step per frame, while both channels expect the same g: the gain must
    // advance by frame, not by channel. The factor 0.5 is left from the steady gain above.
    ParamSmoother glide(1.0f), reference(1.0f);
    glide.setTargetLinear(0.0f, 4);
    reference.setTargetLinear(0.0f, 4);
    c.applyGain(glide);
    for (int f = 0; f < 8; ++f) {
        const float g = reference.nextLinear();
        EXPECT_FLOAT_EQ(c.at(0, f), 0.5f * g);
        EXPECT_FLOAT_EQ(c.at(1, f), 0.5f * g);
    }
    EXPECT_TRUE(glide.isSteady());
}

TEST(SampleChunk, BoundCheckCatchesLargeValuesAndNaN) {
    SampleChunk c = ramp(2, 5, 0.001f);
    // The largest sample is 104 * 0.001 = 0.104, between the two bounds tried.
    EXPECT_TRUE(c.isBoundedBy(0.105f));
    EXPECT_FALSE(c.isBoundedBy(0.1f));
    c.at(0, 4) = NAN;
    EXPECT_FALSE(c.isBoundedBy(1e9f));
    c.clearChannel(0);
    EXPECT_TRUE(c.isBoundedBy(0.105f));
    // With channel 0 cleared, channel 1 alone gives 1e-6 * 52030 = 0.05203.
    EXPECT_NEAR(c.sumOfSquares(), 1e-6 * (100.0 * 100 + 101 * 101 + 102 * 102 + 103 * 103 + 104 * 104),
                1e-6);
}
