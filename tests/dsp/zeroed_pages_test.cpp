// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/zeroed_pages.h"

#include "dsp/simd_vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace qndl;

namespace {

// Which of the block's pages the system holds in memory.
std::vector<bool> residentPages(const ZeroedPages& block) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = (block.bytes() + page - 1) / page;
    std::vector<unsigned char> flags(pages);
    EXPECT_EQ(mincore(block.floats(), block.bytes(), flags.data()), 0);
    std::vector<bool> resident(pages);
    for (std::size_t i = 0; i < pages; ++i) resident[i] = (flags[i] & 1u) != 0;
    return resident;
}

}  // namespace

// The point of the block: nothing is in memory until written, and a write
// brings in only its own page.
TEST(ZeroedPages, OnlyWrittenPagesAreInMemory) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    ZeroedPages block(64 * page - 100);
    ASSERT_NE(block.floats(), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.floats()) % 16u, 0u);
    for (bool resident : residentPages(block)) EXPECT_FALSE(resident);

    SimdVector row(block.floats() + 5 * page / sizeof(float), 8);  // a view inside page 5
    row[3] = 1.5f;
    const std::vector<bool> resident = residentPages(block);
    for (std::size_t i = 0; i < resident.size(); ++i) EXPECT_EQ(resident[i], i == 5) << "page " << i;
    EXPECT_EQ(row[0], 0.0f);
    EXPECT_EQ(block.floats()[64 * page / sizeof(float) - 26], 0.0f);  // the last float asked for reads zero
}

// Before real-time use every page comes into memory at once, content kept.
TEST(ZeroedPages, PopulateBringsEveryPageInAndKeepsTheContent) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    ZeroedPages block(16 * page);
    block.floats()[3 * page / sizeof(float) + 7] = -4.0f;
    block.populate();
    for (bool resident : residentPages(block)) EXPECT_TRUE(resident);
    for (std::size_t i = 0; i < 16 * page / sizeof(float); ++i)
        ASSERT_EQ(block.floats()[i], i == 3 * page / sizeof(float) + 7 ? -4.0f : 0.0f) << i;
    ZeroedPages().populate();  // nothing to do
}

TEST(ZeroedPages, MovingHandsTheMemoryOverAndEmptyBlocksHoldNothing) {
    ZeroedPages empty(0), none;
    EXPECT_EQ(empty.floats(), nullptr);
    EXPECT_EQ(none.bytes(), 0u);

    ZeroedPages a(1000);
    a.floats()[249] = 2.0f;
    float* at = a.floats();
    ZeroedPages b(std::move(a));
    EXPECT_EQ(a.floats(), nullptr);
    EXPECT_EQ(b.floats(), at);
    EXPECT_EQ(b.bytes(), 1000u);
    ZeroedPages c(50);
    c = std::move(b);  // c's own pages go back to the system
    EXPECT_EQ(c.floats(), at);
    EXPECT_EQ(c.floats()[249], 2.0f);
}

// Any memory: the pages a range touches come in, whole, the others stay out.
TEST(PopulatePages, BringsInThePagesTheRangeTouches) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    struct Range {
        std::size_t offset, bytes;
        std::vector<std::size_t> pages;
    };
    const Range ranges[] = {{2 * page, page, {2}},
                            {4 * page + page / 2, 2 * page, {4, 5, 6}},
                            {10 * page - 1, 1, {9}}};
    for (const PopulateMode mode : {PopulateMode::kMayWrite, PopulateMode::kSystemOnly}) {
        for (const Range& r : ranges) {
            ZeroedPages block(16 * page);
            populatePages(reinterpret_cast<const char*>(block.floats()) + r.offset, r.bytes, mode);
            const std::vector<bool> resident = residentPages(block);
            std::vector<bool> expected(16, false);
            for (std::size_t p : r.pages) expected[p] = true;
            if (mode == PopulateMode::kSystemOnly && resident == std::vector<bool>(16, false))
                continue;  // a system without the call: nothing is done, as promised
            EXPECT_EQ(resident, expected) << "offset " << r.offset;
            for (std::size_t i = 0; i < 16 * page / sizeof(float); ++i) ASSERT_EQ(block.floats()[i], 0.0f);
        }
    }
}

// After a fork every page is shared with the child until written: the
// first write to each costs a fault. Populated again, none does.
TEST(PopulatePages, AfterAForkTheWritesCostNoFaultOncePopulatedAgain) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    constexpr std::size_t kPages = 64;
    ZeroedPages block(kPages * page);
    block.populate();
    auto faultsWritingEveryPage = [&] {
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        for (std::size_t p = 0; p < kPages; ++p) block.floats()[p * page / sizeof(float)] += 1.0f;
        getrusage(RUSAGE_THREAD, &after);
        return after.ru_minflt - before.ru_minflt;
    };
    auto forkAChild = [] {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
    };
    forkAChild();
    EXPECT_GE(faultsWritingEveryPage(), static_cast<long>(kPages) / 2);  // the cost this mends
#ifdef MADV_POPULATE_WRITE
    forkAChild();
    if (madvise(block.floats(), page, MADV_POPULATE_WRITE) != 0) GTEST_SKIP() << "no populate call here";
    populatePages(block.floats(), kPages * page, PopulateMode::kSystemOnly);
    EXPECT_LE(faultsWritingEveryPage(), 2);
    EXPECT_EQ(block.floats()[5 * page / sizeof(float)], 2.0f);
#endif
}
