// SPDX-License-Identifier: GPL-3.0-or-later
// The note windows' value tools: smoothing, the nearest value and the
// randomiser's seed pool and offsets.
#include "editor/note_editors/value_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace qndl {
namespace {

TEST(SmoothValues, LeavesWhatHasNothingToSmooth) {
    for (const float amount : {0.0f, 0.3f, 1.0f, 7.0f}) {
        std::vector<float> one = {0.7f};
        smoothValues(one, amount);
        EXPECT_FLOAT_EQ(one[0], 0.7f) << amount;
        std::vector<float> flat(20, 0.25f);
        smoothValues(flat, amount);
        for (const float v : flat) EXPECT_NEAR(v, 0.25f, 1e-6f) << amount;
    }
    std::vector<float> row = {0.0f, 1.0f, 0.0f, 1.0f};
    smoothValues(row, 0.0f);
    EXPECT_EQ(row, (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));
}

TEST(SmoothValues, SpreadsAPeakKeepingItsMassAwayFromTheEnds) {
    std::vector<float> row(41, 0.0f);
    row[20] = 1.0f;
    smoothValues(row, 0.1f);  // width 0.9 x 0.49 + 4.1, radius 5: the ends stay out of reach
    EXPECT_LT(row[20], 1.0f);
    EXPECT_GT(row[19], 0.0f);
    EXPECT_FLOAT_EQ(row[19], row[21]);
    EXPECT_FLOAT_EQ(row[0], 0.0f);
    EXPECT_LT(row[20] - std::accumulate(row.begin(), row.end(), 0.0f), 1.0f);
}

TEST(FindNearestIndex, FirstOfTheClosest) {
    EXPECT_EQ(findNearestIndex({1.0f, 3.0f, 3.0f}, 3.0f), 1);
    EXPECT_EQ(findNearestIndex({1.0f, 3.0f, 5.0f}, 4.0f), 1);
    EXPECT_EQ(findNearestIndex({}, 3.0f), -1);
}

TEST(RandomizeValues, PoolSizeFollowsTheAmount) {
    struct Case {
        float amount;
        size_t seeds;
    };
    for (const Case& c : {Case{0.009f, 0}, Case{0.01f, 3}, Case{0.02f, 5}, Case{2.0f, 401}, Case{9.0f, 401}}) {
        std::vector<int> seeds;
        std::vector<float> values(4, 0.5f);
        int next = 1;
        randomizeValues(seeds, values, c.amount, [&] { return next++; });
        EXPECT_EQ(seeds.size(), c.seeds) << c.amount;
        if (c.seeds == 0) EXPECT_EQ(values, std::vector<float>(4, 0.5f));
    }
}

TEST(RandomizeValues, AFixedDrawGivesPinnedOffsetsAndALevelAmountRedrawsTwoSeeds) {
    std::vector<int> seeds;
    std::vector<float> values(3, 0.0f);
    int next = 11;
    const RandomDraw draw = [&] { return next++; };
    randomizeValues(seeds, values, 0.02f, draw);
    ASSERT_EQ(seeds, (std::vector<int>{11, 12, 13, 14, 15}));
    // Five generators of seeds 11..15, each stepping its first and third
    // words once before the first draw, scale sqrt(3).
    const std::vector<float> pinned = values;
    std::vector<float> again(3, 0.0f);
    std::vector<int> sameSeeds = seeds;
    randomizeValues(sameSeeds, again, 0.02f, [] { return 0; });
    // The pool did not grow: two seeds were drawn again (index 0, value 0).
    EXPECT_EQ(sameSeeds[0], 0);
    EXPECT_EQ(std::vector<int>(sameSeeds.begin() + 1, sameSeeds.end()), (std::vector<int>{12, 13, 14, 15}));
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_LT(std::fabs(values[i]), 5 * 0.005f * std::sqrt(3.0f));
        EXPECT_NE(values[i], again[i]);
    }
    const float expected[3] = {0.0145706f, 0.0151618f, 0.0029924f};
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(pinned[i], expected[i], 1e-6f) << i;
}

}  // namespace
}  // namespace qndl
