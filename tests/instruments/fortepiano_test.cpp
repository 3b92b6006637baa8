// SPDX-License-Identifier: GPL-3.0-or-later
// The fortepiano of about 1820 measured as a player hears it: its presets
// through the plug-in's processor with the shipped store
// (rig/player_rig.h), its dry preset against the grand's Concert with the
// room turned off. Thin, slack strings on a light board: a small fitted
// inharmonicity in the treble, notes that die in about half the grand's
// time; leather hammers still brighter at a harder blow; every key at
// every velocity finite and under full scale.
#include "tests/instruments/rig/heard_instrument.h"
#include "tests/instruments/rig/player_measure.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/fortepiano/fortepiano_instrument.h"
#include "tools/instrument_builder/grand/grand_instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace qndl {
namespace {

using test::PlayerRig;

constexpr const char* kFortepiano = "Fortepiano";

const test::PresetEdit kRoomOff = [](UserValues& v) { v.reverbSwitch = 0; };
const test::HeardInstrument kFortepianoDry = {
    "Fortepiano dry", {}, [](int key) { return instruments::fortepiano::fortepianoDesign().scale.at(key).inharmonicity; }};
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
        const double ratio = test::partialT60Ratio(*rig_, kFortepianoDry, kGrandDry, key);
        EXPECT_GE(ratio, 0.35) << key;
        EXPECT_LE(ratio, 0.65) << key;
    }
}

// Leather is less nonlinear than felt, yet a harder blow still brightens
// the attack.
TEST_F(FortepianoAsHeard, AHarderBlowIsBrighter) {
    for (int key : {36, 48, 60, 72, 84}) EXPECT_GE(test::hardOverSoftCentroid(*rig_, kFortepiano, key), 1.1) << key;
}

// The moderator's cloth and the una corda's single string with its unworn
// leather both veil the attack against the plain preset's.
TEST_F(FortepianoAsHeard, TheModeratorAndTheUnaCordaAreDarker) {
    const double plain = test::measureStrike(*rig_, kFortepiano, 60, 80).attackCentroid;
    for (const char* preset : {"Fortepiano moderator", "Fortepiano una corda"}) {
        const double veiled = test::measureStrike(*rig_, preset, 60, 80).attackCentroid;
        std::printf("C4 v80: centroid of the first 50 ms plain %.0f Hz, %s %.0f Hz\n", plain, preset, veiled);
        EXPECT_LT(veiled, 0.85 * plain) << preset;
    }
}

// The period preset tunes A4 to 430 Hz and C4 in Vallotti's well
// temperament, about 6 cents wide of the equal-tempered C below the same A.
TEST_F(FortepianoAsHeard, ThePeriodPresetTunesToFourThirtyAndVallotti) {
    const test::HeardInstrument period = {"Fortepiano 430 Hz Vallotti", kRoomOff, kFortepianoDry.designB};
    const auto cents = [](double ratio) { return 1200.0 * std::log2(ratio); };
    const double a440 = test::fitHeldNote(*rig_, kFortepianoDry, 69).fundamental();
    const double a430 = test::fitHeldNote(*rig_, period, 69).fundamental();
    const double c440 = test::fitHeldNote(*rig_, kFortepianoDry, 60).fundamental();
    const double c430 = test::fitHeldNote(*rig_, period, 60).fundamental();
    std::printf("A4 %.2f Hz, period %.2f Hz; C4 below A4: equal %.1f cents, period %.1f cents\n", a440, a430,
                cents(a440 / c440), cents(a430 / c430));
    EXPECT_NEAR(cents(a430 / a440), cents(430.0 / 440.0), 1.0);
    EXPECT_GT(std::abs(cents(a430 / c430) - cents(a440 / c440)), 3.0);
}

// Every key F1-F7 struck in turn at the softest, a middle and the hardest
// velocity: every sample finite, the passage under -1 dBFS, audible from
// velocity 64 up.
TEST_F(FortepianoAsHeard, EveryKeyAtEveryVelocityPlaysFinite) {
    test::expectEveryKeyPlaysFinite(*rig_, kFortepiano, instruments::fortepiano::kLowestKey,
                                    instruments::fortepiano::kHighestKey);
}

}  // namespace
}  // namespace qndl
