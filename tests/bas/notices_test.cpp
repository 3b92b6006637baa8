// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/notices.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace qndl;

// Checks how trouble is reported: a failed assertion dies naming its place, number and expression,
// a fatal error formats its arguments and exits with status 1, and warnings pass to a sink in
// limited batches while a running total counts them.
TEST(Report, AssertionPrintsSourceLineAndExpression) {
    const int lockCount = 0;
    EXPECT_DEATH(QNDL_SPEC_ASSERT("bas/mutex", 157, lockCount > 0),
                 "bas/mutex:157: failed assertion `lockCount > 0'");
}

TEST(Report, FatalErrorExitsWithStatusOne) {
    EXPECT_EXIT(fatalError("corrupted %08x:%08x!!\n", 0x12345678u, 0u),
                ::testing::ExitedWithCode(1), "corrupted 12345678:00000000!!");
}

TEST(Report, OnlyTheFirstEightWarningsReachTheSink) {
    warningNotice("before any capture");  // counted, and not held against a capture
    test::NoticeCapture capture;
    // The total already holds the warning above, so the later check is relative to it: 12 calls
    // add 12, though just 8 texts arrive.
    const int before = warningCount();
    for (int i = 0; i < 12; ++i) warningNotice("warning %d", i);
    ASSERT_EQ(capture.texts.size(), 8u);
    EXPECT_EQ(capture.texts.front(), "warning 0");
    EXPECT_EQ(capture.texts.back(), "warning 7");
    EXPECT_NE(capture.titles.front().find(" Warning"), std::string::npos);
    EXPECT_EQ(capture.titles.front().rfind("Sonavire LUMO", 0), 0u);
    EXPECT_EQ(warningCount(), before + 12);
    // Rearmed, the sink hears eight more.
    rearmWarningNotices();
    for (int i = 0; i < 10; ++i) warningNotice("later %d", i);
    // The 8 texts held before plus 8 of these 10 make 16, so index 8 is the first after rearming.
    ASSERT_EQ(capture.texts.size(), 16u);
    EXPECT_EQ(capture.texts[8], "later 0");
}
