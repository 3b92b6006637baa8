// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/mapping_set_slot.h"
#include "tests/params/params_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace qndl;
using test::NamedSet;

// Checks that a copied slot holds its own record: renaming the copy's NamedSet leaves the source
// unchanged, and equality follows the names rather than the addresses. Two empty slots are equal,
// and assigning an empty slot to a filled one empties it.
TEST(MappingSetSlot, CopiesAreDeepAndCompareByContent) {
    MappingSetSlot empty, other;
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(empty == other);

    MappingSetSlot a;
    a.assign(NamedSet("Full-featured"));
    EXPECT_FALSE(a == empty);
    EXPECT_FALSE(empty == a);

    MappingSetSlot b = a;
    ASSERT_NE(b.get(), nullptr);
    EXPECT_NE(b.get(), a.get());
    EXPECT_TRUE(a == b);
    static_cast<NamedSet*>(b.get())->name = "Minimal";
    EXPECT_FALSE(a == b);
    EXPECT_EQ(static_cast<const NamedSet*>(a.get())->name, "Full-featured");

    b = empty;
    EXPECT_TRUE(b.empty());
    b.reset(std::make_unique<NamedSet>("Full-featured"));
    EXPECT_TRUE(a == b);
}
