// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/render_profile.h"

#include <gtest/gtest.h>

using namespace qndl;

TEST(RenderProfile, IsOneProcessWideRecord) {
    RenderProfile& profile = renderProfile();
    EXPECT_EQ(&profile, &renderProfile());
    // The record is shared by the whole process, so earlier tests may have counted into it. Only
    // the growth by 64 is checked, never the total.
    const std::uint64_t before = profile.roomReverb.operations.value();
    profile.roomReverb.operations.add(64);
    EXPECT_EQ(renderProfile().roomReverb.operations.value(), before + 64);

    setEngineClockCopy(12.5);
    EXPECT_EQ(engineClockCopy(), 12.5);
}
