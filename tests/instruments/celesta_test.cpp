// SPDX-License-Identifier: GPL-3.0-or-later
// The celesta measured as a player hears it: its presets through the
// plug-in's processor with the shipped store (rig/player_rig.h), the room
// turned off where a measure needs the bars alone. Uniform steel bars,
// their modes at the free-free ratios 2.756 and 5.404, the resonated
// fundamental ringing 2-6 s in the low octave and 0.5-2 s at the top, the
// upper modes dying faster; felt hammers brighter at a harder blow, the
// soft and bright presets either side of the plain one; every key at
// every velocity finite.
#include "tests/instruments/rig/heard_instrument.h"
#include "tests/instruments/rig/instrument_rig.h"
#include "tests/instruments/rig/player_measure.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/celesta/celesta_instrument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace qndl {
namespace {

using test::PlayerRig;

constexpr const char* kCelesta = "Celesta";
constexpr int kLowest = instruments::celesta::kLowestKey;
constexpr int kHighest = instruments::celesta::kHighestKey;

const test::PresetEdit kRoomOff = [](UserValues& v) { v.reverbSwitch = 0; };

class CelestaAsHeard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<PlayerRig>(); }
    static void TearDownTestSuite() { rig_.reset(); }
    static std::unique_ptr<PlayerRig> rig_;
};

std::unique_ptr<PlayerRig> CelestaAsHeard::rig_;

// Uniform bars: modes 2 and 3 within 1 % of 2.756 and 5.404 times the
// fundamental, 0.2-1 s after the onset (C8's mode 3 lies above the
// engine's highest partial, so the top key measured is C7).
TEST_F(CelestaAsHeard, ItsModesLieAtTheFreeBarsRatios) {
    for (int key : {kLowest, 72, 84, 96}) {
        const std::vector<double> r = test::heardModeRatios(*rig_, kCelesta, kRoomOff, key, {2.756, 5.404});
        ASSERT_EQ(r.size(), 2u);
        EXPECT_NEAR(r[0], 2.756, 0.02756) << key;
        EXPECT_NEAR(r[1], 5.404, 0.05404) << key;
    }
}

// The resonated fundamental: partial 1's T60 (the key let go under the
// pedal) 2-6 s in the low octave, 0.5-2 s in the top one (measured over
// the first 0.9 s there, before the engine forgets the partial 68 dB
// down).
TEST_F(CelestaAsHeard, ItsFundamentalRingsLongInTheLowOctaveAndShortAtTheTop) {
    const struct {
        int key;
        double toSeconds, shortest, longest;
    } cases[] = {{kLowest, 3.0, 2.0, 6.0}, {66, 3.0, 2.0, 6.0}, {102, 1.0, 0.5, 2.0}, {kHighest, 0.9, 0.5, 2.0}};
    for (const auto& c : cases) {
        const double t60 = test::pedalledPartialT60(*rig_, kCelesta, kRoomOff, c.key, c.toSeconds);
        std::printf("key %d: pedal down T60 of partial 1 %.2f s\n", c.key, t60);
        EXPECT_GE(t60, c.shortest) << c.key;
        EXPECT_LE(t60, c.longest) << c.key;
    }
}

// A harder blow of the felt is brighter over the first 50 ms.
TEST_F(CelestaAsHeard, AHarderBlowIsBrighter) {
    for (int key : {kLowest, 72, 84, 96, kHighest}) EXPECT_GE(test::hardOverSoftCentroid(*rig_, kCelesta, key), 1.1) << key;
}

// The soft preset's felt is darker than the plain one, the bright
// preset's brighter (first 50 ms of a mezzo-forte C5).
TEST_F(CelestaAsHeard, TheSoftAndBrightPresetsLieEitherSideOfThePlainOne) {
    const double plain = test::measureStrike(*rig_, kCelesta, 72, 80).attackCentroid;
    const double soft = test::measureStrike(*rig_, "Celesta soft", 72, 80).attackCentroid;
    const double bright = test::measureStrike(*rig_, "Celesta bright", 72, 80).attackCentroid;
    std::printf("C5 v80: centroid of the first 50 ms soft %.0f Hz, plain %.0f Hz, bright %.0f Hz\n", soft, plain,
                bright);
    EXPECT_LT(soft, 0.9 * plain);
    EXPECT_GT(bright, 1.1 * plain);
}

// Every key C4-C8 struck in turn at the softest, a middle and the hardest
// velocity: every sample finite, the passage under -1 dBFS, audible from
// velocity 64 up.
TEST_F(CelestaAsHeard, EveryKeyAtEveryVelocityPlaysFinite) {
    test::expectEveryKeyPlaysFinite(*rig_, kCelesta, kLowest, kHighest);
}

// From the model alone (the engine rig): mode 1's T60 falls from key to
// key, never by more than 15 %, and the unresonated modes 2 and 3 die at
// least 1.5 times as fast (where the engine keeps them: mode 3 of A#7 and
// above lies over its highest partial, 19.8 kHz).
TEST(CelestaModel, ItsDecayFallsSmoothlyAndItsUpperModesDieFaster) {
    test::RigSetup setup;
    setup.instrument = "celesta";
    test::InstrumentRig rig(setup);
    ASSERT_TRUE(rig.built());
    std::vector<std::vector<double>> t60 = test::modeT60ByKey(rig);
    ASSERT_EQ(t60.size(), static_cast<size_t>(kHighest - kLowest + 1));
    const test::KeyDecayFigures all = test::keyDecayFigures(t60, 1);
    while (!t60.empty() && t60.back().size() < 3) t60.pop_back();
    const test::KeyDecayFigures belowTop = test::keyDecayFigures(t60, 2);
    std::printf("T60 of mode 1: C4 %.2f s, C8 %.2f s, largest fall from key to key %.1f %%; mode 2 dies at least "
                "%.1f times as fast, mode 3 (%zu keys) %.1f\n",
                t60.front()[0], test::modeT60ByKey(rig).back()[0], 100.0 * all.largestFall, all.leastUpperRatio,
                t60.size(), belowTop.leastUpperRatio);
    EXPECT_TRUE(all.falling);
    EXPECT_LE(all.largestFall, 0.15);
    EXPECT_GE(all.leastUpperRatio, 1.5);
    EXPECT_GE(belowTop.leastUpperRatio, 1.5);
}

}  // namespace
}  // namespace qndl
