// SPDX-License-Identifier: GPL-3.0-or-later
// Counts heap allocations for the tests that check that what the audio
// thread calls allocates nothing. Linking this helper replaces every form
// of the program's operator new and delete (served by malloc, aligned_alloc
// and free).
//
// AllocationCounter counts the allocations and frees made on the calling
// thread while it lives, so work on other threads (a model update) is not
// counted; allocationCount() counts those of the whole process.
//     AllocationCounter counter;
//     renderSomeBlocks();
//     EXPECT_EQ(counter.allocations(), 0);
#pragma once

namespace qndl::test {

// Allocations made so far by the process.
long allocationCount();

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long allocations() const;
    long frees() const;

private:
    long allocationsAtStart_;
    long freesAtStart_;
};

}  // namespace qndl::test
