// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/non_finite_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace qndl {
namespace {

// The plain loop the four-at-a-time pass must match.
int64_t plainSilence(float* samples, int n, float& peak) {
    int64_t count = 0;
    peak = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(samples[i])) {
            samples[i] = 0.0f;
            ++count;
        }
        peak = std::max(peak, std::fabs(samples[i]));
    }
    return count;
}

// Every length up to a few vectors and a block, every start offset within a
// vector, a non-finite value at every position class (first, in the vector
// part, in the tail, last), and loud and quiet samples of either sign.
TEST(NonFiniteFilter, MatchesThePlainLoopBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float bad[] = {nan, -nan, inf, -inf};
    std::vector<int> lengths;
    for (int n = 0; n <= 19; ++n) lengths.push_back(n);
    lengths.insert(lengths.end(), {255, 256, 257});
    for (const int n : lengths) {
        for (int offset = 0; offset < 4; ++offset) {
            for (int badAt : {-1, 0, 3, n / 2, n - 1}) {
                for (const float b : bad) {
                    SCOPED_TRACE(testing::Message() << n << " samples at offset " << offset << ", bad at " << badAt);
                    std::vector<float> storage(static_cast<size_t>(n + offset));
                    float* x = storage.data() + offset;
                    for (int i = 0; i < n; ++i)
                        x[i] = (i % 3 == 0 ? -1.0f : 1.0f) * static_cast<float>(std::sin(0.7 * i + n)) * 1.5f;
                    if (n > 6) x[6] = -0.0f;
                    if (badAt >= 0 && badAt < n) x[badAt] = b;
                    if (n > 9) x[9] = -b;
                    std::vector<float> expected(x, x + n);
                    float expectedPeak = -1.0f, peak = -1.0f;
                    const int64_t expectedCount = plainSilence(expected.data(), n, expectedPeak);
                    EXPECT_EQ(silenceNonFinite(x, n, peak), expectedCount);
                    if (n > 0) EXPECT_EQ(std::memcmp(x, expected.data(), sizeof(float) * static_cast<size_t>(n)), 0);
                    EXPECT_EQ(std::memcmp(&peak, &expectedPeak, sizeof peak), 0) << peak << " " << expectedPeak;
                }
            }
        }
    }
}

}  // namespace
}  // namespace qndl
