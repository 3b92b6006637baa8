// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/multi_tap_delay.h"
#include "dsp/param_smoother.h"
#include "dsp/sample_chunk.h"
#include "dsp/vector_ops.h"
#include "tests/support/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace qndl;
using test::impulseAt;

namespace {

// All delay set-ups and chunks in these tests share this block length, and the streamed inputs are
// whole multiples of it (256 and 4096 samples are 16 and 256 blocks).
constexpr int kBlock = 16;

// Feeds a mono signal block by block and collects the taps' channels.
std::vector<std::vector<float>> runTaps(MultiTapDelay& d, const std::vector<float>& in,
                                        const std::vector<float>* gains = nullptr) {
    // The tap count sizes both the result and the output chunk, so the taps must be set before
    // this helper is called.
    const unsigned taps = d.tapCount();
    std::vector<std::vector<float>> out(taps, std::vector<float>(in.size()));
    SampleChunk src(1, kBlock), dst(int(taps), kBlock);
    // The input length must be a multiple of kBlock: a shorter last block would still be read and
    // stored in full, running past the end of both vectors.
    for (size_t b = 0; b * kBlock < in.size(); ++b) {
        for (int f = 0; f < kBlock; ++f) src.at(0, f) = in[b * kBlock + f];
        // Writing comes before reading in each block, so a tap with delay 0 returns the samples of
        // the very block just fed.
        d.write(src);
        if (gains) d.readTaps(dst, false, *gains);
        else d.readTaps(dst, false);
        for (unsigned t = 0; t < taps; ++t)
            for (int f = 0; f < kBlock; ++f) out[t][b * kBlock + f] = dst.at(int(t), f);
    }
    return out;
}

}  // namespace

TEST(MultiTapDelay, ImpulseComesOutAtEveryTapWithItsGain) {
    MultiTapDelay d;
    const float rate = 1000.0f;
    // At 1000 Hz a delay in seconds times 1000 is its length in samples: 0.0301 s gives 30.1,
    // hence 31, while 0.099 s must stay 99 and not slip to 100.
    d.setTaps(kBlock, {0.0f, 0.005f, 0.0301f, 0.099f}, rate, false);
    EXPECT_EQ(d.tapCount(), 4u);
    const std::vector<float> gains = {1.0f, -0.5f, 0.25f, 2.0f};
    const auto out = runTaps(d, impulseAt(256, 9), &gains);
    const unsigned expectDelay[] = {0, 5, 31, 99};  // rounded up to whole samples
    // The impulse at 9 must appear at 9, 14, 40 and 108, so the last two taps also read across
    // block borders. Whole-sample delays and a unit impulse allow exact comparison.
    for (unsigned t = 0; t < 4; ++t)
        for (size_t n = 0; n < out[t].size(); ++n)
            ASSERT_EQ(out[t][n], n == 9 + expectDelay[t] ? gains[t] : 0.0f) << t << " at " << n;
}

TEST(MultiTapDelay, DelaysRoundUpWithoutFloatNoiseAndStayInRange) {
    MultiTapDelay d;
    // 0.02 s at 44100 Hz is exactly 882 samples. A negative time and NaN both end at delay 0, and
    // 10 s (441000 samples) is held at the highest delay permitted.
    d.setTaps(kBlock, {0.02f, -1.0f, 10.0f, NAN}, 44100.0f, false);
    EXPECT_EQ(d.tapDelay(0).current(), 882.0f);
    EXPECT_EQ(d.tapDelay(1).current(), 0.0f);
    EXPECT_EQ(d.tapDelay(2).current(), float(MultiTapDelay::kDelayLimit - 1));
    EXPECT_EQ(d.tapDelay(3).current(), 0.0f);
}

TEST(MultiTapDelay, TapsOnSeveralBuffersReadTheirOwnChannel) {
    MultiTapDelay d;
    // The second argument gives the buffer for each tap: taps 0 and 2 read buffer 0, tap 1 reads
    // buffer 1. Source channel 0 feeds buffer 0 and channel 1 feeds buffer 1, which the different
    // impulse heights 1 and 2 tell apart.
    d.setTapsOnBuffers(kBlock, {0, 1, 0}, {0.0f, 0.002f, 0.003f}, 1000.0f, false);
    EXPECT_EQ(d.bufferCount(), 2u);
    SampleChunk in(2, kBlock), out(3, kBlock);
    in.at(0, 0) = 1.0f;
    in.at(1, 0) = 2.0f;
    d.write(in);
    d.readTaps(out, false);
    EXPECT_EQ(out.at(0, 0), 1.0f);
    EXPECT_EQ(out.at(1, 2), 2.0f);
    EXPECT_EQ(out.at(2, 3), 1.0f);
    d.readTaps(out, true);  // a block in which nothing was written: silence added
    EXPECT_EQ(out.at(0, 0), 1.0f);
    // The first read left 1, 2 and 1, whose squares sum to 6. Replaying the old block on top would
    // have doubled the samples and given 24.
    EXPECT_EQ(out.sumOfSquares(), 1.0 + 4.0 + 1.0);
}

TEST(MultiTapDelay, AddMixesSeveralSourcesIntoOneBlock) {
    MultiTapDelay d;
    d.setTaps(kBlock, {0.001f}, 1000.0f, false);
    SampleChunk a(1, kBlock), out(1, kBlock);
    a.at(0, 4) = 1.0f;
    // Both calls come before the read and so land in the same block: 1.0 plus 0.5 at frame 4,
    // heard one sample later at frame 5.
    d.add(a);
    d.addScaled(a, 0.5f);
    d.readTaps(out, false);
    EXPECT_EQ(out.at(0, 5), 1.5f);
}

// The first add of each block writes onto the fresh block what zeroing it
// and adding would (a product of -0 comes out +0), and the next adds
// accumulate: the taps read a plain line's bytes.
TEST(MultiTapDelay, FirstAddOfABlockEqualsZeroingThenAdding) {
    MultiTapDelay d;
    d.setTaps(kBlock, {0.021f}, 1000.0f, false);
    DelayBuffer plain;
    plain.setDelayRange(kBlock, 21);
    const std::vector<float> noise = test::noise(kBlock * 12);
    SampleChunk a(1, kBlock), b(1, kBlock), out(1, kBlock);
    for (size_t block = 0; block < 12; ++block) {
        for (int f = 0; f < kBlock; ++f) {
            // Every fifth sample is -0 and stays -0 when scaled by 0.5, so a first add that merely
            // stored the product would leave the wrong sign bit.
            a.at(0, f) = f % 5 == 0 ? -0.0f : noise[block * kBlock + f];
            b.at(0, f) = f % 3 == 0 ? 0.0f : noise[(11 - block) * kBlock + f];
        }
        d.addScaled(a, 0.5f);
        // The second source joins in even blocks only, so blocks with a single add and blocks with
        // accumulation are both covered.
        if (block % 2 == 0) d.addScaled(b, -0.25f);
        float* y = plain.nextWriteBlock(true);
        vops::addScaled(y, a.channel(0), 0.5f, kBlock);
        if (block % 2 == 0) vops::addScaled(y, b.channel(0), -0.25f, kBlock);
        d.readTaps(out, false);
        float want[kBlock];
        plain.readDelayed(21u, want);
        // A byte comparison is needed because +0 and -0 compare equal as floats.
        ASSERT_EQ(std::memcmp(out.channel(0), want, sizeof want), 0) << "block " << block;
    }
}

TEST(MultiTapDelay, GlidingDelayMovesOver1024SamplesWithoutAJump) {
    // A slow sine through a tap whose delay glides from 10 to 300 samples:
    // sample-to-sample steps stay within the sine's own slope (plus the
    // glide's pitch shift), and after 1024 samples the delay is the new one.
    const float rate = 1000.0f;
    const double freq = 0.002;  // cycles per sample
    MultiTapDelay d;
    d.setTaps(kBlock, {0.010f}, rate, true);
    std::vector<float> x(4096);
    for (size_t n = 0; n < x.size(); ++n) x[n] = float(std::sin(2 * M_PI * freq * n));
    SampleChunk src(1, kBlock), dst(1, kBlock);
    std::vector<float> y;
    for (size_t b = 0; b * kBlock < x.size(); ++b) {
        // Block 64 begins at sample 1024. An immediate switch there would go from x[1014], about
        // 0.18, to x[724], about 0.32, a step near 0.15.
        if (b == 64) d.setTaps(kBlock, {0.300f}, rate, true);
        for (int f = 0; f < kBlock; ++f) src.at(0, f) = x[b * kBlock + f];
        d.write(src);
        d.readTaps(dst, false);
        for (int f = 0; f < kBlock; ++f) y.push_back(dst.at(0, f));
    }
    // The delay changes by 290 samples over 1024, so the read position's speed differs from normal
    // by about 0.283. The bound takes the faster case: 0.01257 times 1.283 is about 0.0161 per
    // sample.
    const double slope = 2 * M_PI * freq * (1.0 + 290.0 / 1024.0);
    // Starting at 700 skips the onset but includes both ends of the glide, at samples 1024 and
    // 2048.
    for (size_t n = 700; n < y.size(); ++n) ASSERT_LT(std::fabs(y[n] - y[n - 1]), 1.05 * slope) << n;
    EXPECT_TRUE(d.tapDelay(0).isSteady());
    for (size_t n = 64 * kBlock + 1024; n < y.size(); ++n) ASSERT_NEAR(y[n], x[n - 300], 1e-6);
}

TEST(MultiTapDelay, ResetGivesSilenceAndSnapsGlides) {
    MultiTapDelay d;
    d.setTaps(kBlock, {0.004f}, 1000.0f, false);
    SampleChunk ones(1, kBlock), out(1, kBlock);
    for (int f = 0; f < kBlock; ++f) ones.at(0, f) = 1.0f;
    d.write(ones);
    d.readTaps(out, false);
    // This starts a glide from 4 to 50 samples, and the reset must land on its target, not on the
    // delay it had reached.
    d.setTaps(kBlock, {0.050f}, 1000.0f, true);
    EXPECT_FALSE(d.tapDelay(0).isSteady());
    d.reset();
    EXPECT_TRUE(d.tapDelay(0).isSteady());
    EXPECT_EQ(d.tapDelay(0).current(), 50.0f);
    // Eight blocks are 128 samples, more than the 50-sample delay, so any ones left in the buffer
    // would have time to come out.
    for (int b = 0; b < 8; ++b) {
        d.readTaps(out, false);
        EXPECT_EQ(out.sumOfSquares(), 0.0);
    }
}

TEST(MultiTapDelay, ProcessReplacesTheChunkWithOneChannelPerTap) {
    MultiTapDelay d;
    d.setTapsOnBuffers(kBlock, {0, 1, 0, 1}, {0.0f, 0.0f, 0.001f, 0.001f}, 1000.0f, false);
    // The bus is built with four channels to have room for the four taps, then narrowed to the two
    // that carry input.
    SampleChunk bus(4, kBlock);
    bus.setChannelCount(2);
    bus.at(0, 0) = 1.0f;
    bus.at(1, 0) = 2.0f;
    d.process(bus);
    ASSERT_EQ(bus.channels(), 4);
    EXPECT_EQ(bus.at(0, 0), 1.0f);
    EXPECT_EQ(bus.at(1, 0), 2.0f);
    EXPECT_EQ(bus.at(2, 1), 1.0f);
    EXPECT_EQ(bus.at(3, 1), 2.0f);
}

TEST(MultiTapDelay, GainCountMustEqualTapCount) {
    MultiTapDelay d;
    d.setTaps(kBlock, {0.0f, 0.001f}, 1000.0f, false);
    SampleChunk out(2, kBlock);
    const std::vector<float> one = {1.0f};
    // The statement dies in a child process and its error output must match this text, so changing
    // the assertion's label, number or wording also fails the test.
    EXPECT_DEATH(d.readTaps(out, true, one), "dsp/machmulti:66: failed assertion");
}
