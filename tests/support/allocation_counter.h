// SPDX-License-Identifier: GPL-3.0-or-later
// Counts every operator new of the test program that uses it, so real-time
// tests can check that the audio side allocates nothing:
//     const long before = test::allocationCount();
//     filter.handleMidiMessage(...);
//     EXPECT_EQ(test::allocationCount() - before, 0);
// Using allocationCount links in the program-wide replacement of operator
// new (served by malloc).
//
// Threads: any (atomics only).
#pragma once

namespace qndl::test {

long allocationCount();

}  // namespace qndl::test
