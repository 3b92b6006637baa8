// SPDX-License-Identifier: GPL-3.0-or-later
// Host blocks from internal blocks: latency, cutting and where events land.
#include "tests/support/engine_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qndl;
using namespace qndl::test;

namespace {
// The first frame of channel 0 that is not silent, or -1.
int onset(const SampleChunk& chunk) {
    for (int f = 0; f < chunk.frames(); ++f)
        if (chunk.at(0, f) != 0.0f) return f;
    return -1;
}
}  // namespace

TEST(HostBlocks, OneInternalBlockOfLatencyAndSeamlessCuts) {
    EngineRig rig;
    ASSERT_TRUE(rig.note(69, 0.5f));
    std::vector<float> out;
    for (int block = 0; block < 2; ++block) {
        const SampleChunk& chunk = rig.render(100);
        for (int f = 0; f < 100; ++f) out.push_back(chunk.at(0, f));
    }
    // Block 1: 64 frames of silence, then the first 36 frames of the first
    // internal block (a sine from phase 0, so its first sample is 0).
    for (int f = 0; f < 64; ++f) ASSERT_EQ(out[static_cast<size_t>(f)], 0.0f) << f;
    EXPECT_NE(out[65], 0.0f);
    // Block 2 copies the remaining 28 frames, then internal blocks rendered
    // at its positions 28 and 92: one unbroken sine across every cut.
    const double w = 2.0 * M_PI * 440.0 / 44100.0;
    double largestError = 0.0;
    for (size_t t = 65; t + 1 < out.size(); ++t)
        largestError = std::max(largestError, std::fabs(out[t + 1] - 2.0 * std::cos(w) * out[t] + out[t - 1]));
    EXPECT_LT(largestError, 1e-4);
}

TEST(HostBlocks, EventsApplyAtTheNearestInternalBlockBoundary) {
    struct Case {
        int hostFrames;  // size of the second host block
        int offset;      // the note's offset in it
        int firstSound;  // first non-zero frame: one after the internal block that applies it
    };
    // After a host block of 64, internal blocks start at 0 and 64 of a
    // block of 128; after one of 100, at 28 and 92 of the next 100. A sine
    // from phase 0 sounds from the frame after its start; -1: not this block.
    const Case cases[] = {{128, 0, 1},   {128, 32, 1}, {128, 33, 65}, {128, 96, 65},
                          {128, 97, -1}, {128, -5, 1}, {100, 60, 29}, {100, 61, 93}};
    for (const Case& c : cases) {
        EngineRig rig;
        rig.render(c.hostFrames == 128 ? 64 : 100);
        ASSERT_TRUE(rig.note(69, 0.5f, c.offset));
        const SampleChunk& chunk = rig.render(c.hostFrames);
        EXPECT_EQ(onset(chunk), c.firstSound) << "offset " << c.offset;
    }
}

TEST(HostBlocks, AnEventBeyondTheBlockWaitsForTheNextInternalBlock) {
    EngineRig rig;
    rig.render(64);
    ASSERT_TRUE(rig.note(69, 0.5f, 500));
    // Applied after the block's last internal block, heard in the next one.
    EXPECT_EQ(onset(rig.render(64)), -1);
    EXPECT_EQ(rig.voicesInUse(), 1u);
    EXPECT_EQ(onset(rig.render(64)), 1);
}

TEST(HostBlocks, AnEmptyBlockDispatchesEventsWithoutRendering) {
    EngineRig rig;
    const double clock = rig.piano.getEngineTime();
    ASSERT_TRUE(rig.note(69, 0.5f));
    rig.render(0);
    EXPECT_EQ(rig.voicesInUse(), 1u);
    EXPECT_EQ(rig.manager().enginePosition(), 0u);
    EXPECT_EQ(rig.piano.getEngineTime(), clock);
}

TEST(HostBlocks, EveryHostChannelTakesAnEngineChannel) {
    // Mono output into two host channels: both carry the same signal.
    EngineRig::Options mono;
    mono.outputMode = 2;
    EngineRig rig(mono);
    ASSERT_TRUE(rig.note(69, 0.5f));
    rig.render(64);
    const SampleChunk& chunk = rig.render(64);
    EXPECT_GT(chunk.sumOfSquares(), 0.0);
    for (int f = 0; f < 64; ++f) ASSERT_EQ(chunk.at(0, f), chunk.at(1, f));
}

TEST(HostBlocks, HostBlockStatisticsOverTheLast64Blocks) {
    EngineRig rig;
    for (int i = 0; i < 64; ++i) rig.render(i % 2 ? 128 : 64);
    int lo = 0, hi = 0, mean = 0;
    rig.manager().getHostBlockStats(&lo, &hi, &mean);
    EXPECT_EQ(lo, 64);
    EXPECT_EQ(hi, 128);
    EXPECT_EQ(mean, 96);
    EXPECT_NEAR(rig.piano.getEngineTime(), 32 * 192 / 44100.0, 1e-9);
}
