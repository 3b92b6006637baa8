// SPDX-License-Identifier: GPL-3.0-or-later
// Counts every operator new of the test program that uses it (served by
// malloc), for the tests that check what the audio thread calls allocates
// nothing. Linking this helper replaces the program's operator new.
#pragma once

namespace qndl::test {

// Allocations made so far by the process.
long allocationCount();

}  // namespace qndl::test
