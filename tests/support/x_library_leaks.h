// SPDX-License-Identifier: GPL-3.0-or-later
// The X libraries that JUCE loads stay mapped after JUCE lets them go, so
// that the leak checker can name them: what they keep for the process
// (display and screen data) is theirs, not a leak of ours. Linking this
// file's object also gives the leak checker its suppressions for them.
// Threads: main (before JUCE starts)
//     qndl::test::keepXLibrariesMapped();   // first thing in main()
#pragma once

namespace qndl::test {

void keepXLibrariesMapped();

}  // namespace qndl::test
