// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's reset measured on the concert grand with the program's
// defaults (room reverb and resonance on): after a loud chord every stage
// starts from rest, so what follows the reset is what a fresh engine plays
// before its first note.
#include "params/engine/engine_event.h"
#include "tests/instruments/rig/instrument_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

using test::InstrumentRig;
using test::RigSetup;
using test::NoteTake;

TEST(GrandReset, LeavesWhatAFreshEnginePlaysAtRest) {
    InstrumentRig fresh(RigSetup::programDefaults());
    NoteTake rest;
    fresh.render(1.0, rest);

    InstrumentRig rig(RigSetup::programDefaults());
    ASSERT_TRUE(rig.built());
    for (int key : {36, 48, 60, 64, 67, 72}) rig.post(kEngineEventNoteOn, key, 1.0f);
    NoteTake loud;
    rig.render(0.5, loud);
    float peak = 0.0f;
    for (float x : loud.left) peak = std::max(peak, std::fabs(x));
    ASSERT_GT(peak, 0.1f);

    rig.reset();
    NoteTake after;
    rig.render(1.0, after);
    ASSERT_EQ(after.left.size(), rest.left.size());
    size_t differing = 0, first = 0;
    for (size_t n = 0; n < after.left.size(); ++n) {
        if (after.left[n] == rest.left[n]) continue;
        if (differing++ == 0) first = n;
    }
    EXPECT_EQ(differing, 0u) << "first at frame " << first << ": " << after.left[first] << " for " << rest.left[first];
}

}  // namespace
}  // namespace qndl
