// SPDX-License-Identifier: GPL-3.0-or-later
// The tremolo measured: its tempo-locked rates, the trough depth, the
// stereo phase offsets and the glide to rest.
#include "synth/stages/tremolo.h"

#include "dsp/sample_chunk.h"
#include "tests/support/signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

// At 8000 samples a second a block of 64 lasts 8 ms, so the block counts below convert to time:
// 125 blocks are one second.
constexpr float kRate = 8000.0f;
constexpr int kBlock = 64;

TremoloSettings tremoloOn(int channels = 1) {
    TremoloSettings s;
    s.on = true;
    s.rate = 5.0f;
    s.depthDb = 6.0f;
    s.engineRate = kRate;
    s.channels = channels;
    return s;
}

// Gains the tremolo applies to a constant 1, channel by channel.
std::vector<std::vector<float>> runGains(TremoloEffect& t, int channels, int blocks, float tempo) {
    std::vector<std::vector<float>> out(static_cast<size_t>(channels));
    SampleChunk bus(channels, kBlock);
    for (int b = 0; b < blocks; ++b) {
        for (int c = 0; c < channels; ++c)
            for (int f = 0; f < kBlock; ++f) bus.at(c, f) = 1.0f;
        t.process(bus, tempo);
        for (int c = 0; c < channels; ++c) out[c].insert(out[c].end(), bus.channel(c), bus.channel(c) + kBlock);
    }
    return out;
}

TEST(Tremolo, SyncIndicesGiveTheirCyclesPerBeat) {
    // Index 1 is one and a half times index 2, and index 3 two thirds of it. Indices 0 and 25 both
    // give zero.
    struct Case {
        int index;
        float cycles;
    } cases[] = {{0, 0.0f}, {1, 1.5f / 16.0f}, {2, 1.0f / 16.0f}, {3, 1.0f / 24.0f}, {8, 0.25f}, {14, 1.0f},
                 {23, 8.0f}, {24, 16.0f / 3.0f}, {25, 0.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(TremoloEffect::cyclesPerBeat(c.index), c.cycles) << c.index;
}

TEST(Tremolo, TempoLockedRateFollowsTheHostTempoWithinOneToAThousand) {
    // At index 8 a beat holds 0.25 cycles, so 120 beats a minute give 0.25 * 120 / 60 = 0.5 Hz.
    // The other two rows expect the tempo to be held to 1 and 1000.
    struct Case {
        float tempo;
        float rate;
    } cases[] = {{120.0f, 0.5f}, {0.0f, 0.25f / 60.0f}, {5000.0f, 0.25f * 1000.0f / 60.0f}};
    for (const Case& c : cases) {
        TremoloSettings s = tremoloOn();
        s.sync = 8;  // "4"
        TremoloEffect t;
        t.configure(s);
        runGains(t, 1, 20, c.tempo);  // the 1000-step glide is over
        // The tolerance is absolute for rates up to 1 Hz and relative above.
        EXPECT_NEAR(t.rate(), c.rate, 1e-5f * std::max(1.0f, c.rate)) << c.tempo;
    }
}

TEST(Tremolo, SyncIndex8At120BpmModulatesAtHalfAHertz) {
    TremoloSettings s = tremoloOn();
    s.sync = 8;
    TremoloEffect t;
    t.configure(s);
    const std::vector<float> g = runGains(t, 1, 8 * static_cast<int>(kRate) / kBlock, 120.0f)[0];
    // Troughs (gain minima) after the glide, two seconds apart.
    std::vector<size_t> troughs;
    // A flat bottom counts once, at its first sample, because only the left comparison is strict.
    // The 0.6 bound keeps out ripples near the crest; a 6 dB trough lies near 0.5.
    for (size_t n = 4000; n + 1 < g.size(); ++n)
        if (g[n] < g[n - 1] && g[n] <= g[n + 1] && g[n] < 0.6f) troughs.push_back(n);
    ASSERT_GE(troughs.size(), 3u);
    for (size_t i = 1; i < troughs.size(); ++i)
        EXPECT_NEAR((troughs[i] - troughs[i - 1]) / kRate, 2.0, 0.01);
}

TEST(Tremolo, TroughLiesTheDepthBelowTheCrest) {
    for (float depthDb : {3.0f, 6.0f, 20.0f}) {
        TremoloSettings s = tremoloOn();
        s.depthDb = depthDb;
        TremoloEffect t;
        t.configure(s);
        const std::vector<float> g = runGains(t, 1, 250, 120.0f)[0];
        const double crest = test::peakOf(g, 1000);
        float trough = 1.0f;
        for (size_t n = 1000; n < g.size(); ++n) trough = std::min(trough, g[n]);
        EXPECT_NEAR(crest, 1.0, 1e-4);
        EXPECT_NEAR(test::toDb(crest / trough), depthDb, 0.02) << depthDb;
    }
}

TEST(Tremolo, StereoOutputsSwingInOppositePhaseUnlessMono) {
    for (bool mono : {false, true}) {
        TremoloSettings s = tremoloOn(2);
        s.mono = mono;
        // Equal phases in the settings leave the stereo switch as the only source of the
        // half-cycle offset.
        s.phases = {0.0f, 0.0f};
        TremoloEffect t;
        t.configure(s);
        EXPECT_EQ(t.lfos()[1].phaseOffset(), mono ? 0.0f : 0.5f);
        const auto g = runGains(t, 2, 100, 120.0f);
        double sameSign = 0.0;
        // 0.75 is about midway between the crest of 1 and the trough near 0.5, so the summed
        // product is positive when the channels swing together and negative when they oppose.
        for (size_t n = 1000; n < g[0].size(); ++n) sameSign += (g[0][n] - 0.75) * (g[1][n] - 0.75);
        if (mono)
            EXPECT_GT(sameSign, 0.0);
        else
            EXPECT_LT(sameSign, 0.0);
    }
}

TEST(Tremolo, SwitchingOffGlidesTheDepthToRestThenStops) {
    TremoloSettings s = tremoloOn();
    TremoloEffect t;
    t.configure(s);
    runGains(t, 1, 20, 120.0f);
    s.on = false;
    t.configure(s);
    // Still active right after the switch: the depth has yet to glide down, which takes further
    // process calls.
    EXPECT_TRUE(t.isActive());
    runGains(t, 1, 8, 120.0f);  // 512 samples
    EXPECT_FALSE(t.isActive());
    const std::vector<float> g = runGains(t, 1, 4, 120.0f)[0];
    // Exact equality, since a stopped tremolo must leave the samples unchanged.
    for (float v : g) ASSERT_EQ(v, 1.0f);
}

TEST(TremoloDeathTest, ABusOfAnotherChannelCountIsABrokenInvariant) {
    TremoloEffect t;
    t.configure(tremoloOn(2));
    SampleChunk bus(1, kBlock);
    EXPECT_DEATH(t.process(bus, 120.0f), "tremolo_effect:36");
}

}  // namespace
}  // namespace qndl
