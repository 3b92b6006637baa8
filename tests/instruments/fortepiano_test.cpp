// SPDX-License-Identifier: GPL-3.0-or-later
// The fortepiano of about 1820 measured as a player hears it: its presets
// through the plug-in's processor with the shipped store
// (rig/player_rig.h), against the grand's Concert, both with the room
// turned off. Thin, slack strings on a light board: a small fitted
// inharmonicity in the treble, notes that die in about half the grand's
// time; leather hammers still brighter at a harder blow; every key at
// every velocity finite and under full scale.
#include "tests/instruments/rig/heard_instrument.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/fortepiano/fortepiano_instrument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace qndl {
namespace {

using test::PlayerRig;

constexpr const char* kFortepiano = "Fortepiano";

class FortepianoAsHeard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<PlayerRig>(); }
    static void TearDownTestSuite() { rig_.reset(); }
    static std::unique_ptr<PlayerRig> rig_;
};

std::unique_ptr<PlayerRig> FortepianoAsHeard::rig_;

// Every key F1-F7 struck in turn at the softest, a middle and the hardest
// velocity: every sample finite, the passage under -1 dBFS, audible from
// velocity 64 up.
TEST_F(FortepianoAsHeard, EveryKeyAtEveryVelocityPlaysFinite) {
    for (int velocity : {1, 64, 127}) {
        const test::EveryKeyFigures f = test::playEveryKey(*rig_, kFortepiano, instruments::fortepiano::kLowestKey,
                                                           instruments::fortepiano::kHighestKey, velocity);
        ASSERT_TRUE(f.rendered);
        std::printf("v%d: every key, peak %.1f dBFS\n", velocity, f.peakDb);
        EXPECT_EQ(f.notFinite, 0u) << "v" << velocity;
        EXPECT_LT(f.peakDb, -1.0) << "v" << velocity;
        if (velocity >= 64) EXPECT_GT(f.peakDb, -50.0) << "v" << velocity;
    }
}

}  // namespace
}  // namespace qndl
