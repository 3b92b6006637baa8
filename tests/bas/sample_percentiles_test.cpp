// SPDX-License-Identifier: GPL-3.0-or-later
// The summary of measured values: nearest-rank percentiles of the sorted
// list, whatever order the values came in; nothing measured gives zeros.
#include "bas/sample_percentiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace qndl {
namespace {

TEST(SamplePercentilesTest, NearestRankOfTheSortedList) {
    std::vector<double> values(1000);
    std::iota(values.begin(), values.end(), 1.0);  // 1..1000
    std::reverse(values.begin(), values.end());
    const SampleSummary s = summarise(values);
    EXPECT_EQ(s.count, 1000u);
    EXPECT_DOUBLE_EQ(s.mean, 500.5);
    EXPECT_DOUBLE_EQ(s.p50, 500.0);
    EXPECT_DOUBLE_EQ(s.p99, 990.0);
    EXPECT_DOUBLE_EQ(s.p999, 999.0);
    EXPECT_DOUBLE_EQ(s.max, 1000.0);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

    std::vector<double> one = {7.0};
    const SampleSummary single = summarise(one);
    EXPECT_DOUBLE_EQ(single.p50, 7.0);
    EXPECT_DOUBLE_EQ(single.p999, 7.0);
    EXPECT_DOUBLE_EQ(sortedPercentile(one, 0.0), 7.0);

    std::vector<double> none;
    const SampleSummary empty = summarise(none);
    EXPECT_EQ(empty.count, 0u);
    EXPECT_DOUBLE_EQ(empty.max, 0.0);
}

}  // namespace
}  // namespace qndl
