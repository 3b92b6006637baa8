// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/page_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <vector>

using namespace qndl;

namespace {

const std::size_t kPage = page_pool::pageBytes();

bool readsZero(const unsigned char* at, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        if (at[i] != 0) return false;
    return true;
}

// How many of the range's pages the system holds in memory (none where
// the range is no longer mapped).
std::size_t residentPages(const void* at, std::size_t bytes) {
    std::vector<unsigned char> flags(bytes / kPage);
    if (mincore(const_cast<void*>(at), bytes, flags.data()) != 0) return 0;
    std::size_t n = 0;
    for (unsigned char f : flags) n += f & 1u;
    return n;
}

struct Taken {
    unsigned char* at;
    std::size_t bytes;
};

}  // namespace

// Ranges of every size come page-aligned, apart, reading zero, also when
// they reuse pages an earlier owner wrote; when all are back the pool holds
// no more mappings than before.
TEST(PagePool, RangesAreApartAndReadZeroAlsoWhenReused) {
    const page_pool::Usage before = page_pool::usage();
    const std::size_t sizes[] = {1, 3, 44, 1, 2, page_pool::kChunkBytes / kPage + 5, 130, 1};
    for (int round = 0; round < 3; ++round) {
        std::vector<Taken> taken;
        for (std::size_t pages : sizes) {
            Taken t{static_cast<unsigned char*>(page_pool::take(pages * kPage)), pages * kPage};
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(t.at) % kPage, 0u);
            EXPECT_TRUE(readsZero(t.at, t.bytes)) << "round " << round << ", " << pages << " pages";
            for (const Taken& other : taken)
                EXPECT_TRUE(t.at + t.bytes <= other.at || other.at + other.bytes <= t.at);
            std::memset(t.at, 0x5a + static_cast<int>(taken.size()), t.bytes);
            taken.push_back(t);
        }
        for (std::size_t i = 0; i < taken.size(); ++i)  // nothing wrote over anything else
            EXPECT_EQ(taken[i].at[taken[i].bytes - 1], 0x5a + i);
        // Back in an order unlike the taking, every other one first.
        for (std::size_t i = 0; i < taken.size(); i += 2) page_pool::give(taken[i].at, taken[i].bytes);
        for (std::size_t i = 1; i < taken.size(); i += 2) page_pool::give(taken[i].at, taken[i].bytes);
        const page_pool::Usage after = page_pool::usage();
        EXPECT_EQ(after.chunks, before.chunks);
        EXPECT_EQ(after.mappedBytes, before.mappedBytes);
        EXPECT_EQ(after.liveBytes, before.liveBytes);
    }
}

// Written pages given back stay in memory only up to kHeldBytes; past that
// they all go back to the system, and read zero when taken again.
TEST(PagePool, ReturnedPagesGoBackToTheSystemPastTheHeldLimit) {
    const std::size_t blockBytes = 64 * kPage;
    const std::size_t blocks = page_pool::kHeldBytes / blockBytes + 3;
    std::vector<Taken> taken;
    for (std::size_t i = 0; i < blocks; ++i) {
        taken.push_back({static_cast<unsigned char*>(page_pool::take(blockBytes)), blockBytes});
        std::memset(taken.back().at, 1, blockBytes);
    }
    const Taken anchor = taken.back();  // keeps (most of) the blocks' chunk mapped
    taken.pop_back();
    page_pool::give(taken[0].at, blockBytes);
    EXPECT_GE(page_pool::usage().heldBytes, blockBytes);
    EXPECT_EQ(residentPages(taken[0].at, blockBytes), 64u);  // held, not yet given to the system
    for (std::size_t i = 1; i < taken.size(); ++i) page_pool::give(taken[i].at, blockBytes);
    EXPECT_LE(page_pool::usage().heldBytes, page_pool::kHeldBytes);
    std::size_t stillIn = 0;
    for (const Taken& t : taken) stillIn += residentPages(t.at, t.bytes);
    EXPECT_LE(stillIn * kPage, page_pool::kHeldBytes);

    const std::size_t againBytes = taken.size() * blockBytes;
    auto* again = static_cast<unsigned char*>(page_pool::take(againBytes));
    EXPECT_TRUE(readsZero(again, againBytes));
    page_pool::give(again, againBytes);
    page_pool::give(anchor.at, anchor.bytes);
}

// Owners on several threads at once (the message and model-update threads
// both build voices): no range is handed out twice, each reads zero.
TEST(PagePool, ThreadsTakingAndGivingAtOnceGetTheirOwnZeroedRanges) {
    constexpr int kThreads = 4, kRounds = 300;
    std::vector<int> faults(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &faults] {
            std::vector<Taken> mine;
            for (int i = 0; i < kRounds; ++i) {
                const std::size_t bytes = (1 + (i * 7 + t) % 13) * kPage;
                Taken r{static_cast<unsigned char*>(page_pool::take(bytes)), bytes};
                if (!readsZero(r.at, bytes)) ++faults[t];
                std::memset(r.at, t + 1, bytes);
                mine.push_back(r);
                if (i % 3 == 2) {  // give two back, keep one
                    for (int k = 0; k < 2; ++k) {
                        const Taken back = mine[mine.size() - 1 - k];
                        for (std::size_t b = 0; b < back.bytes; b += kPage)
                            if (back.at[b] != t + 1) ++faults[t];
                        page_pool::give(back.at, back.bytes);
                    }
                    mine.erase(mine.end() - 2, mine.end());
                }
            }
            for (const Taken& r : mine) page_pool::give(r.at, r.bytes);
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
}
