// SPDX-License-Identifier: GPL-3.0-or-later
// The voice's output mix: the one-pass gains and waveshaper give the bytes
// of a gain pass followed by the per-sample shaping, at every block size.
#include "synth/voice_output_mix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace qndl;

namespace {

constexpr float kBound = 1e-6f;

struct Outputs {
    std::vector<float> main, second, mix;
};

// The stages written out sample by sample.
bool referenceMix(const VoiceOutputMix& v, Outputs& o) {
    bool loud = false;
    for (size_t i = 0; i < o.main.size(); ++i) {
        o.main[i] *= v.mainGain;
        o.second[i] *= v.secondGain;
        loud = loud || !(std::fabs(o.main[i]) <= kBound) || !(std::fabs(o.second[i]) <= kBound);
    }
    for (size_t i = 0; i < o.main.size(); ++i) {
        const float m = o.main[i], s = o.second[i];
        const float e = m + v.direct * s, d = (1.0f - v.direct) * s, t = e + d;
        o.main[i] = e + v.shapeA * e * e;
        o.second[i] = d + v.shapeA * d * d;
        o.mix[i] = t + v.shapeB * t * t;
    }
    return loud;
}

Outputs randomOutputs(unsigned n, float level, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-level, level);
    Outputs o{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n, 7.0f)};
    for (unsigned i = 0; i < n; ++i) {
        o.main[i] = sample(random);
        o.second[i] = sample(random);
    }
    return o;
}

bool sameBytes(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

struct MixCase {
    unsigned frames;
    float level;  // of the samples before the gains
    int oddSample;  // index given a value that is not a number, -1 for none
};

class VoiceOutputMixTest : public testing::TestWithParam<MixCase> {};

TEST_P(VoiceOutputMixTest, OnePassGivesTheSeparatePassesBytesAndLoudness) {
    const MixCase c = GetParam();
    const VoiceOutputMix v{0.37f, 1.9f, 0.23f, 0.031f, -0.012f};
    Outputs fused = randomOutputs(c.frames, c.level, c.frames);
    if (c.oddSample >= 0) fused.second[static_cast<size_t>(c.oddSample)] = std::numeric_limits<float>::quiet_NaN();
    Outputs reference = fused;
    const bool expectedLoud = referenceMix(v, reference);
    const bool loud = v.gainAndShape(fused.main.data(), fused.second.data(), fused.mix.data(), c.frames, kBound);
    EXPECT_EQ(loud, expectedLoud);
    EXPECT_TRUE(sameBytes(fused.main, reference.main));
    EXPECT_TRUE(sameBytes(fused.second, reference.second));
    EXPECT_TRUE(sameBytes(fused.mix, reference.mix));

    // The shaping alone, on outputs whose gains are applied already.
    Outputs shaped = randomOutputs(c.frames, c.level, c.frames + 1);
    Outputs expected = shaped;
    (void)referenceMix(VoiceOutputMix{1.0f, 1.0f, v.direct, v.shapeA, v.shapeB}, expected);
    v.shape(shaped.main.data(), shaped.second.data(), shaped.mix.data(), c.frames);
    EXPECT_TRUE(sameBytes(shaped.mix, expected.mix));
    EXPECT_TRUE(sameBytes(shaped.main, expected.main));
}

INSTANTIATE_TEST_SUITE_P(Sizes, VoiceOutputMixTest,
                         testing::Values(MixCase{4, 1.0f, -1}, MixCase{16, 0.5f, -1}, MixCase{64, 2e-7f, -1},
                                         MixCase{64, 2e-7f, 63}, MixCase{256, 3.0f, -1}, MixCase{1024, 1e-3f, 517}));

}  // namespace
