// SPDX-License-Identifier: GPL-3.0-or-later
// The key set walks its keys lowest first, across words, and a walk may
// take out the key it is at without losing any other.
#include "synth/key_set.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qndl;

TEST(KeySet, WalksItsKeysInRisingOrderAndLetsTheWalkEraseThem) {
    KeySet set;
    set.resize(130);
    for (size_t k : {129u, 0u, 63u, 64u, 87u, 5u, 64u}) set.insert(k);
    std::vector<size_t> seen;
    set.forEach([&](size_t k) {
        seen.push_back(k);
        if (k % 2 == 1) set.erase(k);
    });
    EXPECT_EQ(seen, (std::vector<size_t>{0, 5, 63, 64, 87, 129}));
    seen.clear();
    set.forEach([&](size_t k) { seen.push_back(k); });
    EXPECT_EQ(seen, (std::vector<size_t>{0, 64}));
    EXPECT_TRUE(set.contains(64));
    EXPECT_FALSE(set.contains(63));
    set.clear();
    set.forEach([&](size_t) { ADD_FAILURE(); });
}
