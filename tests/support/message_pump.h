// SPDX-License-Identifier: GPL-3.0-or-later
// Runs JUCE's message loop from a test: every message posted so far.
// Threads: message
//     editor.postMessage(...);  test::runPendingMessages();
#pragma once

namespace juce {
// JUCE's own one-message step of its event loop (not in its headers).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace qndl::test {

// Delivers every message posted so far.
inline void runPendingMessages() {
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {
    }
}

}  // namespace qndl::test
