// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/simd_vector.h"

#include "tests/support/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

using namespace qndl;

namespace {
// Checks SimdVector, a float array held in 16-byte aligned groups of four, whose padding after the
// last element must stay zero because whole groups are processed at once. The tests follow the
// storage through resizing, reallocation, moves, copies and swaps, then compare the arithmetic
// with scalar loops. Views over caller memory share the arithmetic but cannot grow or be swapped,
// and those limits are checked as process deaths.
bool aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }
}  // namespace

TEST(SimdVector, StorageIsAlignedWholeGroupsAndPaddingStaysZero) {
    SimdVector v(5);
    EXPECT_TRUE(aligned(v.data()));
    EXPECT_EQ(v.size(), 5u);
    EXPECT_EQ(v.groups(), 2u);
    // Reads past size() on purpose: five elements occupy two groups, and floats 5 to 7 are
    // padding.
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(v[i], 0.0f);
    for (unsigned i = 0; i < 5; ++i) v[i] = float(i + 1);
    v.resize(3);  // shrinking zeroes the rest of the last group
    EXPECT_EQ(v.groups(), 1u);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_EQ(v[3], 0.0f);
    v.resize(6);  // grows inside the capacity: data kept, new elements zero
    EXPECT_EQ(v.capacityGroups(), 2u);
    EXPECT_EQ(v[0], 1.0f);
    // Element 4 held 5 before the shrink to three, so a resize that merely raised the size would
    // bring the old value back.
    EXPECT_EQ(v[4], 0.0f);
    const float* before = v.data();
    v.resize(100);  // beyond the capacity: reallocated, data kept
    EXPECT_NE(v.data(), before);
    EXPECT_TRUE(aligned(v.data()));
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(v[99], 0.0f);
    EXPECT_EQ(v.groups(), 25u);
}

// Storage handed back and taken again (the allocator reuses the block)
// still arrives zeroed and aligned, for small blocks and for large ones.
TEST(SimdVector, ReallocatedStorageIsZeroEvenWhereOldDataWas) {
    for (unsigned n : {3u, 64u, 1000u, 70000u}) {
        SimdVector v(n);
        for (int round = 0; round < 3; ++round) {
            // A nonzero fill makes any float left uncleared by the next allocate visible.
            for (unsigned i = 0; i < n; ++i) v[i] = 7.0f;
            v.allocate(n);
            ASSERT_TRUE(aligned(v.data())) << n;
            // Runs over whole groups, so for n = 3 the padding float is checked too.
            for (unsigned i = 0; i < v.groups() * 4u; ++i) ASSERT_EQ(v[i], 0.0f) << n << " at " << i;
        }
        for (unsigned i = 0; i < n; ++i) v[i] = 5.0f;
        const unsigned size = n;
        { SimdVector gone(std::move(v)); }
        // The moved-to vector has already released its block, full of fives, so the allocator may
        // hand that same memory to this one.
        SimdVector again(size);
        for (unsigned i = 0; i < again.groups() * 4u; ++i) ASSERT_EQ(again[i], 0.0f) << n << " at " << i;
    }
}

TEST(SimdVector, AssignCopiesSizeAndContentAndSwapExchangesOwners) {
    SimdVector a(7), b;
    for (unsigned i = 0; i < 7; ++i) a[i] = float(i);
    b.assign(a);
    EXPECT_EQ(b.size(), 7u);
    EXPECT_EQ(b[6], 6.0f);
    SimdVector c(2);
    c.swap(b);
    EXPECT_EQ(c.size(), 7u);
    EXPECT_EQ(b.size(), 2u);
    SimdVector copy = c;
    // A copy has its own memory, whereas the swap above passes the contents over.
    EXPECT_NE(copy.data(), c.data());
    EXPECT_EQ(copy[5], 5.0f);
}

TEST(SimdVector, ArithmeticAgreesWithScalarReference) {
    // Sizes around the group boundaries; the SSE sums may differ from the
    // scalar double sums only by float rounding (relative 1e-6).
    for (unsigned n : {1u, 3u, 4u, 5u, 63u, 1023u}) {
        const auto x = test::noise(n, n), y = test::noise(n, n + 7);
        SimdVector a(n), b(n);
        for (unsigned i = 0; i < n; ++i) { a[i] = x[i]; b[i] = y[i]; }
        a.scale(0.75f);
        a.add(b);
        double sum = 0, peak = 0;
        for (unsigned i = 0; i < n; ++i) {
            // The reference rounds to float per element as the vector does, and only the sum is
            // kept in double.
            const float expect = 0.75f * x[i] + y[i];
            ASSERT_NEAR(a[i], expect, 1e-6) << n;
            sum += double(expect) * expect;
            peak = std::fmax(peak, std::fabs(expect));
        }
        // The tolerance grows with the sum, since float rounding error scales with the values
        // added.
        EXPECT_NEAR(a.sumOfSquares(), sum, 1e-6 * sum) << n;
        EXPECT_FLOAT_EQ(a.maxAbs(), float(peak)) << n;
        a.clear();
        EXPECT_EQ(a.maxAbs(), 0.0f);
    }
    EXPECT_EQ(SimdVector().maxAbs(), 0.0f);
}

TEST(SimdVector, MaxAbsReportsNaN) {
    SimdVector v(9);
    // The NaN is followed by ordinary numbers, because a running maximum can lose a NaN when a
    // later value is compared with it.
    v[6] = NAN;
    v[7] = 3.0f;
    EXPECT_TRUE(std::isnan(v.maxAbs()));
}

TEST(SimdVector, ViewsWorkOnCallerMemoryAndNeverGrow) {
    alignas(16) float storage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Six elements span two groups, so all 8 floats of storage belong to the view's capacity.
    SimdVector view(storage, 6);
    EXPECT_FALSE(view.isOwning());
    view.scale(2.0f);
    EXPECT_EQ(storage[5], 12.0f);
    view.resize(8);  // inside the two groups it was given
    // Nine elements need a third group, hence new memory, which a view may not allocate.
    EXPECT_DEATH(view.resize(9), "dsp/simd_vector_storage\\.cpp:[0-9]+: failed assertion `owning_'");
    EXPECT_DEATH(SimdVector(storage + 1, 4), "dsp/sive:72: failed assertion");
    SimdVector owner(4);
    // Both sides of a swap must own their storage; the two call orders reach separate assertions.
    EXPECT_DEATH(view.swap(owner), "dsp/sive:90: failed assertion");
    EXPECT_DEATH(owner.swap(view), "dsp/sive:91: failed assertion");
}

TEST(SimdVector, AddOfDifferentSizesIsABrokenInvariant) {
    SimdVector a(4), b(5);
    EXPECT_DEATH(a.add(b), "dsp/simd_vector:155: failed assertion `other.size_ == size_'");
}

TEST(SimdVector, SimdCopyCopiesWholeGroups) {
    SimdVector a(8), b(8);
    for (unsigned i = 0; i < 8; ++i) a[i] = float(i);
    // The count is in groups, not floats: 1 copies elements 0 to 3 and leaves element 4 at zero.
    simdCopy(b.data(), a.data(), 1);
    EXPECT_EQ(b[3], 3.0f);
    EXPECT_EQ(b[4], 0.0f);
}
