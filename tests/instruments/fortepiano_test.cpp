// SPDX-License-Identifier: GPL-3.0-or-later
// The fortepiano of about 1820 measured as a player hears it: its presets
// through the plug-in's processor with the shipped store
// (rig/player_rig.h), against the grand's Concert, both with the room
// turned off. Thin, slack strings on a light board: a small fitted
// inharmonicity in the treble, notes that die in about half the grand's
// time; leather hammers still brighter at a harder blow; every key at
// every velocity finite and under full scale.
#include "tests/instruments/rig/heard_instrument.h"
#include "tests/instruments/rig/player_measure.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/fortepiano/fortepiano_instrument.h"
#include "tools/instrument_builder/grand/grand_instrument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace qndl {
namespace {

using test::PlayerRig;

constexpr const char* kFortepiano = "Fortepiano";

const test::PresetEdit kRoomOff = [](UserValues& v) { v.reverbSwitch = 0; };
const test::HeardInstrument kFortepianoDry = {
    kFortepiano, kRoomOff, [](int key) { return instruments::fortepiano::fortepianoDesign().scale.at(key).inharmonicity; }};
const test::HeardInstrument kGrandDry = {"Concert", kRoomOff,
                                         [](int key) { return instruments::grand::stringScale(key).inharmonicity; }};

class FortepianoAsHeard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<PlayerRig>(); }
    static void TearDownTestSuite() { rig_.reset(); }
    static std::unique_ptr<PlayerRig> rig_;
};

std::unique_ptr<PlayerRig> FortepianoAsHeard::rig_;

// The thin iron treble strings at a tenth of a modern tension: the fitted
// inharmonicity at A6 is well under a modern grand's 5e-3. Its upper
// partials die within the fit's window: three carry it (the fit's least).
TEST_F(FortepianoAsHeard, ItsTrebleStringsAreNearlyHarmonic) {
    const test::InharmonicityFit f = test::fitHeldNote(*rig_, kFortepianoDry, 93, nullptr, 20000.0);
    std::printf("A6: fitted B %.2e (%d partials)\n", f.b, f.partials);
    ASSERT_GE(f.partials, 3);
    EXPECT_GE(f.b, 1.5e-3);
    EXPECT_LE(f.b, 2.5e-3);
}

// A light board and slack strings: partial 1 dies in about half the
// grand's time in every register (the median over five neighbouring keys).
TEST_F(FortepianoAsHeard, ItsNotesDieInAboutHalfTheGrandsTime) {
    for (int key : {36, 55, 72, 88}) {
        const double fortepiano = test::partialT60AroundKey(*rig_, kFortepianoDry, key);
        const double grand = test::partialT60AroundKey(*rig_, kGrandDry, key);
        std::printf("key %d: T60 of partial 1 fortepiano %.2f s, grand %.2f s, ratio %.2f\n", key, fortepiano, grand,
                    fortepiano / grand);
        EXPECT_GE(fortepiano / grand, 0.35) << key;
        EXPECT_LE(fortepiano / grand, 0.65) << key;
    }
}

// Leather is less nonlinear than felt, yet a harder blow still brightens
// the attack.
TEST_F(FortepianoAsHeard, AHarderBlowIsBrighter) {
    for (int key : {36, 48, 60, 72, 84}) {
        const double soft = test::measureStrike(*rig_, kFortepiano, key, 64).attackCentroid;
        const double hard = test::measureStrike(*rig_, kFortepiano, key, 110).attackCentroid;
        std::printf("key %d: centroid of the first 50 ms v64 %.0f Hz, v110 %.0f Hz, ratio %.2f\n", key, soft, hard,
                    hard / soft);
        EXPECT_GE(hard / soft, 1.1) << key;
    }
}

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
