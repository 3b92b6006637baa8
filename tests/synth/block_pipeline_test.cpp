// SPDX-License-Identifier: GPL-3.0-or-later
// The internal block: silence detection, the output checks and the fades.
#include "bas/notices.h"
#include "tests/support/engine_rig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qndl;
using namespace qndl::test;

namespace {
bool allFinite(const SampleChunk& chunk) {
    for (int c = 0; c < chunk.channels(); ++c)
        for (int f = 0; f < chunk.frames(); ++f)
            if (!std::isfinite(chunk.at(c, f))) return false;
    return true;
}
}  // namespace

TEST(Pipeline, SilentAfterHalfASecondBelowTheFloorAndAwakeAtTheNextNote) {
    EngineRig rig;
    int renders = 0;
    TestVoice::renderHook = [&] { ++renders; };
    ASSERT_TRUE(rig.note(60, 0.5f));
    rig.renderSeconds(0.05);
    ASSERT_TRUE(rig.noteOff(60, 1.0f));
    rig.renderSeconds(0.2);  // the damper falls, the voice dies away
    EXPECT_EQ(rig.voicesInUse(), 0u);
    EXPECT_FALSE(rig.piano.isReadyForUpdate());
    // The release ends in silence without a subnormal number on the way.
    bool subnormal = false;
    for (int i = 0; i < 345; ++i) {
        const SampleChunk& out = rig.render(64);
        for (int f = 0; f < 64; ++f) subnormal = subnormal || std::fpclassify(out.at(0, f)) == FP_SUBNORMAL;
    }
    EXPECT_FALSE(subnormal);
    EXPECT_EQ(rig.render(64).sumOfSquares(), 0.0);
    EXPECT_TRUE(rig.piano.isReadyForUpdate());
    // Silent blocks render nothing; the next note sounds in the next block.
    ASSERT_TRUE(rig.note(64, 0.5f));
    rig.render(64);
    const int before = renders;
    EXPECT_GT(rig.render(64).sumOfSquares(), 0.0);
    EXPECT_EQ(renders, before + 1);
    EXPECT_FALSE(rig.piano.isReadyForUpdate());
}

TEST(Pipeline, ARunawayOutputSilencesTheEngineAndWarnsOnce) {
    EngineRig rig;
    const int before = warningCount();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(rig.note(60 + round, 0.5f));
        rig.render(64);
        TestVoice::runAway = true;
        const SampleChunk& out = rig.render(64);
        EXPECT_TRUE(allFinite(out));
        EXPECT_EQ(out.sumOfSquares(), 0.0);
        EXPECT_EQ(rig.voicesInUse(), 0u);  // the engine starts again from rest
        TestVoice::runAway = false;
    }
    EXPECT_EQ(rig.piano.deliverWarnings(), 1);
    EXPECT_EQ(warningCount() - before, 1);
    // And plays again.
    ASSERT_TRUE(rig.note(62, 0.5f));
    rig.render(64);
    EXPECT_GT(rig.render(64).sumOfSquares(), 0.0);
}

TEST(Pipeline, ALoudOutputIsPlayedAndReportedOnce) {
    EngineRig rig;
    rig.params.userValues().volume = 90.0f;  // x 31623: a sine of 0.7 peaks near 22000
    rig.apply();
    ASSERT_TRUE(rig.note(69, 0.7f));
    rig.render(64);
    float largest = 0.0f;
    for (int i = 0; i < 2; ++i) {
        const SampleChunk& out = rig.render(64);
        for (int f = 0; f < 64; ++f) largest = std::max(largest, std::fabs(out.at(0, f)));
    }
    EXPECT_GT(largest, 10000.0f);
    EXPECT_LT(largest, 100000.0f);
    EXPECT_EQ(rig.voicesInUse(), 1u);
    EXPECT_EQ(rig.piano.deliverWarnings(), 1);
}

TEST(Pipeline, TheMeterHoldsThePeakOfEach10MillisecondWindow) {
    EngineRig rig;
    ASSERT_TRUE(rig.note(69, 0.5f));
    rig.renderSeconds(0.05);
    const float velocity = rig.voiceOf(69)->velocity();
    EXPECT_NEAR(rig.manager().outputLevel(), velocity, 0.01f);
}
