// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/tail_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace qndl {
namespace {

// At 1000 Hz the rule wants 500 quiet samples.
constexpr double kRate = 1000.0;

// lastEvent and expectedEnd are sample positions from the start of the render, while maxTail is in
// seconds after lastEvent: 100 and 2.0 s at 1000 Hz put the limit at 2100.
struct TailCase {
    const char* label;
    int64_t lastEvent;
    double maxTail;
    std::function<float(int64_t)> signal;  // the sample at a position (both channels)
    int64_t expectedEnd;
};

// Runs the rule over blocks of `block` samples; returns the samples kept.
int64_t runRule(const TailCase& c, int block) {
    TailRule rule(c.lastEvent, kRate, c.maxTail);
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    const float* channels[] = {left.data(), right.data()};
    int64_t kept = 0;
    // The bound on start ends the loop if the rule never finishes, so that shows as a failed check
    // below and not as a hang.
    for (int64_t start = 0; !rule.finished() && start < 100000; start += block) {
        for (int i = 0; i < block; ++i) {
            left[static_cast<size_t>(i)] = c.signal(start + i);
            // The right channel is at half level, so at 4e-5 on the left it is only 2e-5, itself
            // quiet. One loud channel must be enough to keep the tail going.
            right[static_cast<size_t>(i)] = -0.5f * c.signal(start + i);
        }
        kept += rule.consume(channels, 2, start, block);
    }
    EXPECT_TRUE(rule.finished());
    // The counts returned block by block must add up to the end the rule reports.
    EXPECT_EQ(rule.endSample(), kept);
    return kept;
}

TEST(TailRuleTest, EndsAfterHalfASecondBelowMinus90DecibelsOrAtTheLimit) {
    const float loud = 0.5f;
    const float justAudible = 4e-5f;  // -88 dBFS
    const float justQuiet = 3e-5f;    // -90.5 dBFS
    // Comparisons with NaN are false, so a plain test for being above the threshold would take it
    // for quiet.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The end is 500 samples after the later of the last event and the last loud sample, or the
    // limit if that comes first. Sound until 300 gives 800; sound that stopped at 200 before an
    // event at 700 gives 1200; a 0.25 s limit after 100 gives 350, before the 600 that silence
    // would need.
    const TailCase cases[] = {
        {"sounds until 300", 100, 8.0, [=](int64_t s) { return s < 300 ? loud : 0.0f; }, 800},
        {"quiet from the last event", 100, 8.0, [=](int64_t s) { return s < 100 ? loud : justQuiet; }, 600},
        {"-88 dBFS is not quiet", 100, 2.0, [=](int64_t) { return justAudible; }, 2100},
        {"never quiet: the limit", 100, 2.0, [=](int64_t) { return loud; }, 2100},
        {"a limit shorter than the quiet time", 100, 0.25, [=](int64_t) { return 0.0f; }, 350},
        {"no tail", 100, 0.0, [=](int64_t) { return loud; }, 100},
        {"nothing at all", 0, 0.0, [=](int64_t) { return 0.0f; }, 0},
        {"not a number is loud", 0, 3.0, [=](int64_t s) { return s < 1000 ? nan : 0.0f; }, 1500},
        {"sound before the last event does not count", 700, 8.0,
         [=](int64_t s) { return s >= 100 && s < 200 ? loud : 0.0f; }, 1200},
    };
    for (const TailCase& c : cases) {
        // The same end must come out whether it falls between blocks or inside one, as 800 does in
        // a block of 1000.
        for (int block : {1, 37, 64, 256, 1000}) {
            SCOPED_TRACE(std::string(c.label) + ", block " + std::to_string(block));
            EXPECT_EQ(runRule(c, block), c.expectedEnd);
        }
    }
}

}  // namespace
}  // namespace qndl
