// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/math_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

using namespace qndl;

// Runs numeric helpers on small tables with results worked out by hand: random numbers, linear
// interpolation, vector distance and assignment, and whole-number division. Input that breaks a
// precondition must end the process, and those checks match the location text in the message, so
// changing that text breaks them. The helpers are called directly and the checks do not depend on
// each other's order.
TEST(Random, FrandStaysInUnitIntervalAndScaleIsOne) {
    for (int i = 0; i < 1000; ++i) {
        const float r = frand();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
    EXPECT_EQ(unitFromRand(0), 0.0f);
    // 2^30 is half of 2^31, so the result is exactly 0.5.
    EXPECT_EQ(unitFromRand(1 << 30), 0.5f);
    EXPECT_LT(unitFromRand(RAND_MAX), 1.0f);  // rand() * 2^-31 would round to 1.0f
    ASSERT_NE(randomScale(), nullptr);
    EXPECT_EQ(*randomScale(), 1.0f);
    // Repeated calls must give the same pointer, not a fresh object.
    EXPECT_EQ(randomScale(), randomScale());
}

TEST(PiecewiseLinear, FloatTable) {
    const std::vector<float> xs = {0.0f, 10.0f, 10.0f, 20.0f};
    const std::vector<float> ys = {0.0f, 1.0f, 5.0f, 7.0f};
    // The doubled breakpoint at 10 is a jump from 1 to 5. At 15, halfway to 20, the result is 5 +
    // 0.5 * 2 = 6. Without clamp the end segments go on: at 30 the slope of 0.2 adds 2 to 7,
    // giving 9.
    const struct { float x; bool clamp; float expected; } cases[] = {
        {5.0f, true, 0.5f},     {5.0f, false, 0.5f},   {0.0f, false, 0.0f},
        {10.0f, true, 5.0f},    {15.0f, true, 6.0f},   // equal breakpoints: right-hand value
        {-10.0f, true, 0.0f},   {-10.0f, false, -1.0f}, // extended first segment
        {20.0f, true, 7.0f},    {30.0f, true, 7.0f},   {30.0f, false, 9.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(piecewiseLinear<float>(xs, ys, c.x, c.clamp), c.expected) << c.x;

    // A single point has no slope, so its value holds everywhere, with or without clamp.
    EXPECT_EQ(piecewiseLinear<float>({3.0f}, {4.0f}, -100.0f, false), 4.0f);
    EXPECT_EQ(piecewiseLinear<float>({3.0f}, {4.0f}, 100.0f, true), 4.0f);
    // End segments of equal breakpoints hold their end value.
    EXPECT_EQ(piecewiseLinear<float>({1.0f, 1.0f}, {2.0f, 3.0f}, 0.0f, false), 2.0f);
    EXPECT_EQ(piecewiseLinear<float>({1.0f, 1.0f}, {2.0f, 3.0f}, 5.0f, false), 3.0f);
}

TEST(PiecewiseLinear, UnsignedTable) {
    const std::vector<unsigned> keys = {21, 60, 108};
    const std::vector<float> values = {1.0f, 2.0f, 0.0f};
    EXPECT_FLOAT_EQ(piecewiseLinear<unsigned>(keys, values, 0u, true), 1.0f);
    // 8 lies 13 below the first key, and the slope is 1/39 per key. In unsigned arithmetic 8 - 21
    // would wrap to a huge number, so this row guards the extension below the table.
    EXPECT_FLOAT_EQ(piecewiseLinear<unsigned>(keys, values, 8u, false), 1.0f - 13.0f / 39.0f);
    EXPECT_FLOAT_EQ(piecewiseLinear<unsigned>(keys, values, 84u, true), 1.0f);
    EXPECT_FLOAT_EQ(piecewiseLinear<unsigned>(keys, values, 120u, true), 0.0f);
    // 12 keys past 108 at a slope of -2/48 gives -0.5.
    EXPECT_FLOAT_EQ(piecewiseLinear<unsigned>(keys, values, 120u, false), -0.5f);
    // One point: its value with clamp or at the point, else 0.
    EXPECT_EQ(piecewiseLinear<unsigned>({60}, {2.5f}, 61u, true), 2.5f);
    EXPECT_EQ(piecewiseLinear<unsigned>({60}, {2.5f}, 60u, false), 2.5f);
    // The float form would return the point's value here, so the two forms are not
    // interchangeable.
    EXPECT_EQ(piecewiseLinear<unsigned>({60}, {2.5f}, 61u, false), 0.0f);
}

// An empty table, falling breakpoints and lists of unequal length are each fatal. Equal
// breakpoints are allowed.
TEST(PiecewiseLinearDeathTest, BrokenTablesAreFatal) {
    EXPECT_DEATH(piecewiseLinear<float>({}, {}, 1.0f, true), "bas/math_utils:261: failed assertion");
    EXPECT_DEATH(piecewiseLinear<float>({2.0f, 1.0f}, {0.0f, 0.0f}, 1.0f, true), "bas/math_utils:270: failed assertion");
    EXPECT_DEATH(piecewiseLinear<float>({1.0f, 2.0f}, {0.0f}, 1.0f, true), "bas/math_utils:285: failed assertion");
    EXPECT_DEATH(piecewiseLinear<unsigned>({5, 4}, {0.0f, 0.0f}, 1u, true), "bas/math_utils:270: failed assertion");
}

TEST(Vectors, DistanceAndAssignment) {
    EXPECT_FLOAT_EQ(euclideanDistance(std::vector<float>{0, 0, 0}, std::vector<float>{1, 2, 2}), 3.0f);
    EXPECT_DOUBLE_EQ(euclideanDistance(std::vector<double>{1, 1}, std::vector<double>{4, 5}), 5.0);
    // Empty vectors are at distance 0, while unequal lengths are fatal.
    EXPECT_EQ(euclideanDistance(std::vector<float>{}, std::vector<float>{}), 0.0f);
    EXPECT_DEATH(euclideanDistance(std::vector<float>{1}, std::vector<float>{1, 2}), "bas/math_utils:194: failed assertion");

    // Starting with five elements shows that assigning also shrinks the vector; the later calls
    // make it grow again.
    std::vector<float> v = {9, 9, 9, 9, 9};
    assignVector2(v, 1, 2);
    EXPECT_EQ(v, (std::vector<float>{1, 2}));
    assignVector3(v, 3, 4, 5);
    EXPECT_EQ(v, (std::vector<float>{3, 4, 5}));
    assignVector4(v, 6, 7, 8, 9);
    EXPECT_EQ(v, (std::vector<float>{6, 7, 8, 9}));
}

TEST(FloorDivide, RemainderAlwaysInRange) {
    // The quotient rounds down, so value = quotient * divisor + remainder with the remainder from
    // 0 to divisor - 1. For -13 and 12, C++ division gives -1 and -1, but here it is -2 and 11, as
    // -24 + 11 = -13.
    const struct { int value, divisor, quotient, remainder; } cases[] = {
        {7, 12, 0, 7}, {12, 12, 1, 0}, {-1, 12, -1, 11}, {-12, 12, -1, 0}, {-13, 12, -2, 11},
        {0, 5, 0, 0}, {INT_MIN, 7, INT_MIN / 7 - 1, INT_MIN % 7 + 7}, {INT_MAX, 1, INT_MAX, 0},
    };
    for (const auto& c : cases) {
        const FloorDivision d = floorDivide(c.value, c.divisor);
        EXPECT_EQ(d.quotient, c.quotient) << c.value << "/" << c.divisor;
        EXPECT_EQ(d.remainder, c.remainder) << c.value << "/" << c.divisor;
    }
    // The divisor must be positive; zero and negative values are both fatal.
    EXPECT_DEATH(floorDivide(5, 0), "bas/math_utils:454: failed assertion");
    EXPECT_DEATH(floorDivide(5, -3), "bas/math_utils:454: failed assertion");
}

TEST(RequireMultipleOf, AcceptsMultiplesOnly) {
    // Zero is a multiple of any positive number. A zero divisor, tested last, is caught by the
    // assertion.
    requireMultipleOf(0, 3);
    requireMultipleOf(9, 3);
    EXPECT_DEATH(requireMultipleOf(10, 3), "bas/math_utils:402: failed assertion");
    EXPECT_DEATH(requireMultipleOf(3, 0), "bas/math_utils:402: failed assertion");
}
