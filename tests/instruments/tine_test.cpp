// SPDX-License-Identifier: GPL-3.0-or-later
// The tine piano measured as a player hears it: its presets through the
// plug-in's processor with the shipped store (rig/player_rig.h), on the
// line out. A nearly sinusoidal tine under a pickup: its second harmonic
// grows as the pickup comes closer and the blow harder, Pickup Symmetry
// takes the fundamental away, the tine's second mode rings off the
// harmonics for a fraction of a second, the notes ring 4-10 s in the
// middle, the stereo tremolo pans, the line out sounds at once; every key
// at every velocity finite.
#include "tests/instruments/rig/electric_measure.h"
#include "tests/instruments/rig/heard_instrument.h"
#include "tests/instruments/rig/instrument_rig.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/tine/tine_instrument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace qndl {
namespace {

using test::PlayerRig;

constexpr const char* kTine = "Tine Piano";

class TineAsHeard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<PlayerRig>(); }
    static void TearDownTestSuite() { rig_.reset(); }
    static std::unique_ptr<PlayerRig> rig_;
};

std::unique_ptr<PlayerRig> TineAsHeard::rig_;

// The pickup's quadratic term: the second harmonic over the first rises
// as the blow gets harder (velocity 40, 80, 120) and, from the engine
// with the preset's pickup moved (a host program carries only the
// preset's own values), as the pickup comes closer (Pickup Distance 2, 1,
// 0.5); in the tenor and the middle.
TEST_F(TineAsHeard, ItsSecondHarmonicGrowsWithACloserPickupAndAHarderBlow) {
    for (int key : {48, 60}) {
        double previous = -1e9;
        for (int velocity : {40, 80, 120}) {
            const double h = test::harmonicTwoOverOneDb(*rig_, kTine, key, velocity);
            std::printf("key %d v%d: H2/H1 %.1f dB\n", key, velocity, h);
            EXPECT_GT(h, previous + 0.5) << key << " v" << velocity;
            previous = h;
        }
        previous = -1e9;
        for (float distance : {2.0f, 1.0f, 0.5f}) {
            const double h = test::modelHarmonicTwoOverOneDb(
                "tine", kTine, key, 80, [distance](UserValues& v) { v.pickupDistance = distance; });
            std::printf("key %d v80 Pickup Distance %.1f: H2/H1 %.1f dB\n", key, distance, h);
            EXPECT_GT(h, previous + 1.0) << key << " distance " << distance;
            previous = h;
        }
    }
}

// The tine and its tone bar under a pickup on its axis: the fundamental
// fades against the second harmonic as Pickup Symmetry goes from 0 to 1
// (from the engine, as above): step by step with the pickup far off
// (Pickup Distance 2, where its gain stays nearly straight), and from end
// to end at the preset's distance, where the bent gain adds its own
// second harmonic on the way.
TEST_F(TineAsHeard, PickupSymmetryTakesTheFundamentalAway) {
    const auto oneOverTwo = [](float symmetry, float distance) {
        const double h = -test::modelHarmonicTwoOverOneDb("tine", kTine, 60, 80, [=](UserValues& v) {
            v.pickupSymmetry = symmetry;
            v.pickupDistance = distance;
        });
        std::printf("C4 Pickup Distance %.1f, Symmetry %.2f: H1/H2 %.1f dB\n", distance, symmetry, h);
        return h;
    };
    double previous = 1e9;
    for (float symmetry : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        const double h = oneOverTwo(symmetry, 2.0f);
        EXPECT_LT(h, previous - 0.5) << symmetry;
        previous = h;
    }
    EXPECT_LT(oneOverTwo(1.0f, 1.0f), oneOverTwo(0.0f, 1.0f) - 10.0);
}

// The tine's second mode, off the harmonics above 6.27 f0, down 40 dB
// within 50-200 ms of the onset.
TEST_F(TineAsHeard, ItsBellRingsOffTheHarmonicsAndDiesQuickly) {
    for (int key : {48, 60, 72}) {
        const test::BellFigures b = test::measureBell(*rig_, kTine, key, 100);
        std::printf("key %d: bell at %.2f f0, %.1f dB over the harmonics near it, 40 dB down in %.0f ms\n", key,
                    b.ratio, b.overNeighboursDb, 1000.0 * b.fortyDbSeconds);
        EXPECT_GT(b.ratio, 6.27) << key;
        EXPECT_GT(b.offHarmonic, 0.1) << key;
        EXPECT_GE(b.fortyDbSeconds, 0.05) << key;
        EXPECT_LE(b.fortyDbSeconds, 0.2) << key;
    }
}

// Our design target: partial 1 rings 4-10 s in the middle register.
TEST_F(TineAsHeard, ItsMiddleNotesRingFourToTenSeconds) {
    for (int key : {55, 60, 67}) {
        const double t60 = test::heldPartialT60(*rig_, kTine, key);
        std::printf("key %d: T60 of partial 1 %.2f s\n", key, t60);
        EXPECT_GE(t60, 4.0) << key;
        EXPECT_LE(t60, 10.0) << key;
    }
}

// The stereo tremolo preset pans: the two channels' envelopes move
// against each other.
TEST_F(TineAsHeard, ItsStereoTremoloIsInAntiphase) {
    const double c = test::tremoloChannelCorrelation(*rig_, "Tine stereo tremolo", 60);
    std::printf("C4 stereo tremolo: correlation of the channels' envelopes %.2f\n", c);
    EXPECT_LT(c, -0.8);
}

// The bell and bark presets do what their names say against the first
// one: a stronger bell over the fundamental at a firm blow, a stronger
// second harmonic at a hard one.
TEST_F(TineAsHeard, ItsBellAndBarkPresetsLiveUpToTheirNames) {
    const double bell = test::measureBell(*rig_, "Tine bell", 60, 100).overFundamentalDb;
    const double plainBell = test::measureBell(*rig_, kTine, 60, 100).overFundamentalDb;
    std::printf("C4 v100: bell over partial 1 %.1f dB (Tine bell), %.1f dB (Tine Piano)\n", bell, plainBell);
    EXPECT_GT(bell, plainBell + 3.0);
    const double bark = test::harmonicTwoOverOneDb(*rig_, "Tine bark", 48, 120);
    const double plainBark = test::harmonicTwoOverOneDb(*rig_, kTine, 48, 120);
    std::printf("C3 v120: H2/H1 %.1f dB (Tine bark), %.1f dB (Tine Piano)\n", bark, plainBark);
    EXPECT_GT(bark, plainBark + 3.0);
}

// The line out has no path through the air: the note sounds within 1 ms
// of its note-on, past the engine's own internal block (64 frames at its
// 48 kHz: every output of every instrument starts one block late).
TEST_F(TineAsHeard, ItsLineOutSoundsAtOnce) {
    constexpr double kEngineBlock = 64.0 / 48000.0;
    for (int key : {28, 60, 100}) {
        const test::PlayerTake t = rig_->playNote(kTine, key, 80, 0.2, 0.0);
        ASSERT_TRUE(t.rendered) << t.error;
        const double first = static_cast<double>(t.onset) / t.rate;
        std::printf("key %d: first sound %.2f ms after note-on\n", key, 1000.0 * first);
        EXPECT_LE(first - kEngineBlock, 0.001) << key;
    }
}

// A harder blow brightens the first 50 ms.
TEST_F(TineAsHeard, AHarderBlowIsBrighter) {
    for (int key : {36, 48, 60, 72, 84}) EXPECT_GE(test::hardOverSoftCentroid(*rig_, kTine, key), 1.1) << key;
}

// Every key E1-E7 struck in turn at the softest, a middle and the hardest
// velocity: every sample finite, the passage under -1 dBFS, audible from
// velocity 64 up.
TEST_F(TineAsHeard, EveryKeyAtEveryVelocityPlaysFinite) {
    for (int velocity : {1, 64, 127}) {
        const test::EveryKeyFigures f =
            test::playEveryKey(*rig_, kTine, instruments::tine::kLowestKey, instruments::tine::kHighestKey, velocity);
        ASSERT_TRUE(f.rendered);
        std::printf("v%d: every key, peak %.1f dBFS\n", velocity, f.peakDb);
        EXPECT_EQ(f.notFinite, 0u) << "v" << velocity;
        EXPECT_LT(f.peakDb, -1.0) << "v" << velocity;
        if (velocity >= 64) {
            EXPECT_GT(f.peakDb, -50.0) << "v" << velocity;
        }
    }
}

// From the model alone: the T60 of partial 1 falls key by key, never by
// more than 15 % from one key to the next (over 0.3-1.2 s: the top keys
// fall 60 dB within a second or two, and no unison beats here).
TEST(TineModel, ItsDecayFallsSmoothlyAlongTheKeyboard) {
    test::RigSetup setup;
    setup.instrument = "tine";
    test::InstrumentRig rig(setup);
    ASSERT_TRUE(rig.built());
    const std::vector<double> t60 = test::partialT60ByKey(rig, 80, 1.2);
    ASSERT_EQ(t60.size(), 73u);
    for (size_t i = 1; i < t60.size(); ++i) {
        EXPECT_LE(t60[i], t60[i - 1] * 1.02) << "key " << 28 + i;
        EXPECT_GE(t60[i], 0.85 * t60[i - 1]) << "key " << 28 + i;
    }
    for (size_t i = 0; i < t60.size(); i += 6) std::printf("key %zu: T60 of partial 1 %.2f s\n", 28 + i, t60[i]);
}

}  // namespace
}  // namespace qndl
