// SPDX-License-Identifier: GPL-3.0-or-later
// The tail the processor reports to its host, heard: a loud bass note of
// the grand's "Concert" and "Hall" presets, released, stays audible (above
// -90 dBFS, the renderer's own silence) no longer than the reported tail,
// and the longer room of "Hall" lengthens both the heard and the reported
// tail.
#include "tests/instruments/rig/player_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace qndl {
namespace {

// Seconds from the release until the take last exceeds -90 dBFS.
double heardTail(const test::PlayerTake& t, double releaseSeconds) {
    const float quiet = 3.1622777e-5f;
    size_t last = 0;
    for (size_t i = 0; i < t.left.size(); ++i)
        if (std::fabs(t.left[i]) > quiet || std::fabs(t.right[i]) > quiet) last = i;
    return static_cast<double>(last) / t.rate - releaseSeconds;
}

TEST(ReportedTail, CoversTheReleaseAndTheRoomOfEachPreset) {
    test::PlayerRig rig;
    const double held = 0.5;
    struct Heard {
        double reported, heard;
    };
    Heard tails[2];
    const char* presets[2] = {"Concert", "Hall"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(presets[i]);
        const test::PlayerTake t = rig.playNote(presets[i], 36, 120, held, 9.0);
        ASSERT_TRUE(t.rendered) << t.error;
        tails[i] = {t.reportedTail, heardTail(t, held)};
        std::printf("%-8s reported %.2f s, heard %.2f s\n", presets[i], tails[i].reported, tails[i].heard);
        EXPECT_GT(tails[i].heard, 0.2);
        EXPECT_GE(tails[i].reported, tails[i].heard);
        EXPECT_LE(tails[i].reported, 8.0);
    }
    EXPECT_GT(tails[1].heard, tails[0].heard);
    EXPECT_GT(tails[1].reported, tails[0].reported + 0.5);
}

}  // namespace
}  // namespace qndl
