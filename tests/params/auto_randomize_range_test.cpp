// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/auto_randomize_range.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qndl {
namespace {

TEST(Tausworthe, KnownSequenceAndSeeding) {
    TauswortheState a;
    a.seed(12345);
    TauswortheState b;
    b.seed(12345);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(tauswortheNext(a), tauswortheNext(b));
    TauswortheState small;
    small.seed(0xE8BA2ED3u);  // seed + 0x1745D12D wraps to 0: replaced
    EXPECT_EQ(small.s1, 0x1745D12Du);
    EXPECT_EQ(small.s3, 0xE8BA2ED3u | 0x80000000u);

    // One step by hand on s1 = 1, s2 = 8, s3 = 16.
    TauswortheState s;
    s.s1 = 1;
    s.s2 = 8;
    s.s3 = 16;
    const uint32_t r = tauswortheNext(s);
    EXPECT_EQ(s.s1, 0u);  // (1 & ~1) << 12 ^ ((1 << 13 ^ 1) >> 19)
    EXPECT_EQ(s.s2, 128u);
    EXPECT_EQ(s.s3, 16u << 17);
    EXPECT_EQ(r, 128u ^ (16u << 17));
}

TEST(AutoRandomizeRange, OffOrEmptyRangeGivesTheValue) {
    TauswortheState st;
    st.seed(1);
    AutoRandomizeRange r;  // off, multiplicative 1..1
    EXPECT_EQ(r.draw(st, 0.3f), 0.3f);
    r.enabled = 1;
    EXPECT_EQ(r.draw(st, 0.3f), 0.3f);  // spans nothing
}

TEST(AutoRandomizeRange, DrawStaysInRangeWithTriangularPreference) {
    struct Case {
        int32_t mode;
        float low, high, x;
    } cases[] = {
        {AutoRandomizeRange::kMultiplicative, 0.7f, 1.3f, 0.2f},
        {AutoRandomizeRange::kAdditive, -6.0f, 2.0f, 0.0f},
        {AutoRandomizeRange::kAdditive, 1.0f, 3.0f, 5.0f},  // x below the range: it becomes the low end
    };
    for (const Case& k : cases) {
        AutoRandomizeRange r;
        r.enabled = 1;
        r.mode = k.mode;
        r.low = k.low;
        r.high = k.high;
        float lo = 0.0f;
        float hi = 0.0f;
        r.bounds(k.x, &lo, &hi);
        ASSERT_LT(lo, hi);
        EXPECT_LE(lo, k.x);
        EXPECT_GE(hi, k.x);

        TauswortheState st;
        st.seed(2024);
        const int n = 20000;
        int nearPeak = 0;  // within the middle third of each side, next to x
        int nearEnds = 0;  // within the outer third of each side
        for (int i = 0; i < n; ++i) {
            const float v = r.draw(st, k.x);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            const float side = v < k.x ? k.x - lo : hi - k.x;
            const float d = std::abs(v - k.x) / side;
            if (d < 1.0f / 3.0f)
                ++nearPeak;
            else if (d > 2.0f / 3.0f)
                ++nearEnds;
        }
        // A triangle puts 5/9 of the mass next to the peak and 1/9 at the
        // ends; ten tries leave a little uniform remainder.
        EXPECT_GT(nearPeak, n * 50 / 100) << k.mode;
        EXPECT_LT(nearEnds, n * 16 / 100) << k.mode;
    }
}

}  // namespace
}  // namespace qndl
