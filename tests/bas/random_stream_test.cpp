// SPDX-License-Identifier: GPL-3.0-or-later
// The random stream's seed sets: set 0 (the product's) leaves every base
// seed as it is, so the product draws what it always drew; another set
// gives each base other draws, and going back gives the first ones again.
#include "bas/random_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qndl {
namespace {

std::vector<std::uint32_t> draws(std::uint64_t base) {
    RandomStream random(RandomStream::seedFor(RandomStream::inSeedSet(base), 60));
    std::vector<std::uint32_t> out(8);
    for (std::uint32_t& d : out) d = random.next();
    return out;
}

TEST(RandomStreamSeedSet, SetZeroKeepsTheBaseAndOthersDrawAnew) {
    const std::uint64_t before = RandomStream::seedSet();
    RandomStream::setSeedSet(0);
    constexpr std::uint64_t kBase = 0x6c756d6f6e6f7466ull;
    EXPECT_EQ(RandomStream::inSeedSet(kBase), kBase);
    const std::vector<std::uint32_t> product = draws(kBase);
    for (std::uint64_t set : {1ull, 2ull, 15ull}) {
        SCOPED_TRACE(set);
        RandomStream::setSeedSet(set);
        EXPECT_NE(RandomStream::inSeedSet(kBase), kBase);
        EXPECT_NE(draws(kBase), product);
    }
    RandomStream::setSeedSet(0);
    EXPECT_EQ(draws(kBase), product);
    RandomStream::setSeedSet(before);
}

}  // namespace
}  // namespace qndl
