// SPDX-License-Identifier: GPL-3.0-or-later
// What the audio thread reads of the samples allocates nothing and takes
// no lock: the buffer look-up of an acquired set.
#include "synth/samples/sample_manager.h"

#include "tests/support/allocation_counter.h"
#include "tests/support/synthetic_instrument.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

TEST(RealTime, SampleLookupsAllocateNothing) {
    test::SyntheticInstrument piano;
    SampleManager manager;
    SampleSet set = piano.samples;
    ASSERT_TRUE(manager.acquireSampleSet(set));
    float sum = 0.0f;
    const long before = test::allocationCount();
    for (int kind = 0; kind < 4; ++kind) {
        for (int index : {0, 48, 72}) {
            if (const SampleBuffer* b = set.findBuffer(kind, index)) {
                for (unsigned i = 0; i < b->samples.size(); ++i) {
                    sum += b->samples[i];
                }
            }
        }
    }
    EXPECT_EQ(test::allocationCount(), before);
    EXPECT_TRUE(std::isfinite(sum));
    manager.releaseSampleSet(set);
}

}  // namespace
}  // namespace qndl
