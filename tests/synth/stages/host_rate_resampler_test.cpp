// SPDX-License-Identifier: GPL-3.0-or-later
// The host-rate resampler measured: a sine keeps its level and gains no
// images at every ratio; the frame count follows the ratio exactly.
#include "synth/stages/host_rate_resampler.h"

#include "dsp/sample_chunk.h"
#include "tests/support/signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

struct RatioCase {
    int p, q;
    double engineRate;
    double frequency;
};

class ResamplerRatioTest : public ::testing::TestWithParam<RatioCase> {};

TEST_P(ResamplerRatioTest, ASineKeepsItsLevelAndGainsNoImages) {
    const RatioCase c = GetParam();
    constexpr int kBlock = 64;
    HostRateResampler resampler;
    resampler.configure(c.p, c.q, 2, kBlock);
    const int hostFrames = kBlock * c.p / c.q;
    SampleChunk in(2, kBlock), out(2, hostFrames);
    std::vector<float> host;
    const double amplitude = 0.5;
    for (int b = 0; b < 600; ++b) {
        for (int ch = 0; ch < 2; ++ch)
            for (int f = 0; f < kBlock; ++f)
                in.at(ch, f) = static_cast<float>(amplitude * std::sin(2.0 * M_PI * c.frequency * (b * kBlock + f) / c.engineRate));
        resampler.process(in, out);
        host.insert(host.end(), out.channel(1), out.channel(1) + hostFrames);
    }
    const double hostRate = c.engineRate * c.p / c.q;
    const std::vector<float> steady(host.begin() + 4000, host.end());
    const test::SineFit fit = test::fitSine(steady, c.frequency, hostRate);
    EXPECT_NEAR(test::toDb(fit.amplitude / amplitude), 0.0, 0.1);
    EXPECT_LT(test::toDb(fit.residualRms / (amplitude / std::sqrt(2.0))), -60.0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, ResamplerRatioTest,
                         ::testing::Values(RatioCase{3, 2, 32000.0, 1000.0}, RatioCase{3, 2, 32000.0, 9000.0},
                                           RatioCase{2, 1, 24000.0, 1000.0}, RatioCase{2, 1, 22050.0, 7000.0},
                                           RatioCase{4, 1, 12000.0, 2500.0}));

TEST(HostRateResampler, ALongRunGivesEveryHostFrameOnceInOrder) {
    for (auto [p, q] : {std::pair{3, 2}, std::pair{2, 1}, std::pair{5, 1}}) {
        HostRateResampler resampler;
        resampler.configure(p, q, 1, 64);
        SampleChunk in(1, 64), out(1, 64 * p / q);
        // A slow engine sine: host frame m must hold it at engine time
        // m q / p less the filter delay of 10 engine frames, so a frame
        // dropped or repeated anywhere in the run shows as a phase jump.
        const double w = 2.0 * M_PI / 400.0;
        long long produced = 0;
        double worst = 0.0;
        for (int b = 0; b < 20000; ++b) {
            for (int f = 0; f < 64; ++f) in.at(0, f) = static_cast<float>(0.5 * std::sin(w * (b * 64.0 + f)));
            resampler.process(in, out);
            for (int f = 0; f < out.frames(); ++f, ++produced)
                if (produced > 1000)
                    worst = std::max(worst, std::fabs(out.at(0, f) - 0.5 * std::sin(w * (produced * q / double(p) - 10.0))));
        }
        EXPECT_EQ(produced * q, 20000LL * 64 * p);
        EXPECT_LT(worst, 1e-3) << p << ":" << q;
    }
}

TEST(HostRateResampler, ConfigurationKeepsTheHistoryUnlessTheRatioChanges) {
    HostRateResampler resampler;
    resampler.configure(3, 2, 1, 64);
    EXPECT_EQ(resampler.tapsPerPhase(), 21);
    resampler.configure(2, 1, 1, 64);
    EXPECT_EQ(resampler.tapsPerPhase(), 21);
    resampler.configure(1, 1, 1, 64);
    EXPECT_EQ(resampler.tapsPerPhase(), 0);
}

TEST(HostRateResamplerDeathTest, AnEnginePartNotBelowTheHostPartIsABrokenInvariant) {
    HostRateResampler resampler;
    EXPECT_DEATH(resampler.configure(2, 3, 1, 64), "manager:124");
}

}  // namespace
}  // namespace qndl
