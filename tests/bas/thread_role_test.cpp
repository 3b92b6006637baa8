// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/thread_role.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qndl;

// Checks that a scoped role applies to its own thread only and gives way to kOther when the scope
// ends, and that in debug builds a failed role check ends the process with both roles named.
TEST(ThreadRole, EachThreadHasItsOwnRoleAndScopesRestoreIt) {
    EXPECT_EQ(currentThreadRole(), ThreadRole::kOther);
    {
        ScopedThreadRole audio(ThreadRole::kAudio);
        EXPECT_EQ(currentThreadRole(), ThreadRole::kAudio);
        // Starts as kAudio so that the check below fails unless the new thread really reports
        // kOther.
        ThreadRole seenElsewhere = ThreadRole::kAudio;
        std::thread([&] { seenElsewhere = currentThreadRole(); }).join();
        EXPECT_EQ(seenElsewhere, ThreadRole::kOther);
    }
    EXPECT_EQ(currentThreadRole(), ThreadRole::kOther);
}

#ifndef NDEBUG
TEST(ThreadRoleDeathTest, WrongRoleIsABrokenInvariantInDebugBuilds) {
    ScopedThreadRole message(ThreadRole::kMessage);
    QNDL_EXPECT_THREAD(kMessage);
    EXPECT_DEATH(QNDL_EXPECT_THREAD(kAudio),
                 "tests/bas/thread_role_test.cpp:[0-9]+: failed assertion `thread role audio \\(this thread: message\\)'");
}
#endif
