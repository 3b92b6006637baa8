// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the heap allocations and frees made on the calling thread while
// a counter lives: real-time tests render under one and expect 0. Linking
// this helper replaces the program's operator new and delete (served by
// malloc and free); other threads are not counted.
//     AllocationCounter counter;
//     renderSomeBlocks();
//     EXPECT_EQ(counter.allocations(), 0);
#pragma once

namespace qndl::test {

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
