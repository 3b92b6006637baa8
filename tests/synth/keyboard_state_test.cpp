// SPDX-License-Identifier: GPL-3.0-or-later
// Key records: how far a block written into a key's delays reaches, while
// their taps glide between whole-sample delays.
#include "synth/keyboard_state.h"

#include "dsp/sample_chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace qndl;

namespace {

constexpr int kBlock = 64;
constexpr float kRate = 1000.0f;  // one sample per millisecond

struct Glide {
    std::vector<float> from, to;  // tap delays in samples
};

class DelayReachTest : public testing::TestWithParam<Glide> {};

// Block by block through the glide, the reach is the longest current or
// target delay rounded up, plus a block.
TEST_P(DelayReachTest, IsTheLongestDelayRoundedUpPlusABlock) {
    const Glide g = GetParam();
    auto seconds = [](std::vector<float> samples) {
        for (float& s : samples) s /= kRate;
        return samples;
    };
    KeyRecord key;
    key.directDelay.setTaps(kBlock, seconds(g.from), kRate, false);
    key.bodyDelay.setTaps(kBlock, seconds({g.from[0]}), kRate, false);
    key.directDelay.setTaps(kBlock, seconds(g.to), kRate, true);
    SampleChunk in(1, kBlock), out(static_cast<int>(g.to.size()), kBlock);
    for (int b = 0; b < 20; ++b) {
        float longest = 0.0f;
        for (unsigned t = 0; t < key.directDelay.tapCount(); ++t)
            longest = std::max({longest, key.directDelay.tapDelay(t).current(), key.directDelay.tapDelay(t).target()});
        longest = std::max(longest, key.bodyDelay.tapDelay(0).current());
        EXPECT_EQ(key.delayReach(), static_cast<std::uint32_t>(std::ceil(longest)) + kBlock) << "block " << b;
        key.directDelay.write(in);
        key.directDelay.readTaps(out, false);
    }
    // Steady taps set again, or a glide dropped by a reset, reach anew.
    const float from = *std::max_element(g.from.begin(), g.from.end());
    key.directDelay.setTaps(kBlock, seconds(g.from), kRate, false);
    EXPECT_EQ(key.delayReach(), static_cast<std::uint32_t>(std::ceil(from)) + kBlock);
    key.directDelay.setTaps(kBlock, seconds(g.to), kRate, true);
    key.directDelay.reset();
    const float to = *std::max_element(g.to.begin(), g.to.end());
    EXPECT_EQ(key.delayReach(), static_cast<std::uint32_t>(std::ceil(std::max(to, g.from[0]))) + kBlock);
}

INSTANTIATE_TEST_SUITE_P(Glides, DelayReachTest,
                         testing::Values(Glide{{10.0f}, {10.0f}}, Glide{{10.0f, 3.0f}, {747.0f, 2.0f}},
                                         Glide{{900.0f}, {13.0f}}, Glide{{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 99999.0f}}));

}  // namespace
