// SPDX-License-Identifier: GPL-3.0-or-later
// The vibraphone measured as a player hears it: its presets through the
// plug-in's processor with the shipped store (rig/player_rig.h), the room
// turned off where a measure needs the bars alone. Arched bars tuned
// 1 : 4 : 10 whose upper modes die several times faster than the
// resonated fundamental; a long ring under the pedal and the damper bar
// stopping a released bar without it; the motor as a tremolo of the whole
// output at its rate and depth, every channel in phase, and nothing of it
// with the motor off; a harder stroke brighter; every key at every
// velocity finite.
#include "tests/instruments/rig/heard_instrument.h"
#include "tests/instruments/rig/instrument_rig.h"
#include "tests/instruments/rig/note_measure.h"
#include "tests/instruments/rig/player_measure.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/vibraphone/vibraphone_instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace qndl {
namespace {

using test::PlayerRig;
using test::PlayerTake;

constexpr const char* kVibraphone = "Vibraphone";
constexpr int kLowest = instruments::vibraphone::kLowestKey;
constexpr int kHighest = instruments::vibraphone::kHighestKey;

const test::PresetEdit kRoomOff = [](UserValues& v) { v.reverbSwitch = 0; };
const test::PresetEdit kRoomAndMotorOff = [](UserValues& v) {
    v.reverbSwitch = 0;
    v.tremoloSwitch = 0;
};

class VibraphoneAsHeard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<PlayerRig>(); }
    static void TearDownTestSuite() { rig_.reset(); }
    static std::unique_ptr<PlayerRig> rig_;
};

std::unique_ptr<PlayerRig> VibraphoneAsHeard::rig_;

// The arch tunes modes 2 and 3 to two octaves and to three octaves and a
// major third over the fundamental: their peaks 0.2-1 s after the onset
// lie within 1 % of 4 and 10 times its peak, over the whole range.
TEST_F(VibraphoneAsHeard, ModesTwoAndThreeLieAtFourAndTenTimesTheFundamental) {
    for (int key : {kLowest, 65, 77, kHighest}) {
        const std::vector<double> r = test::heardModeRatios(*rig_, kVibraphone, kRoomOff, key, {4.0, 10.0});
        ASSERT_EQ(r.size(), 2u);
        EXPECT_NEAR(r[0], 4.0, 0.04) << key;
        EXPECT_NEAR(r[1], 10.0, 0.10) << key;
    }
}

// Pedal down, a struck bar rings 8-20 s at F3 and 2-5 s at F6 (partial
// 1's T60 after the key is let go); without the pedal the damper bar
// stops it: 40 dB down within half a second of the key's release.
TEST_F(VibraphoneAsHeard, ThePedalLetsTheBarsRingAndTheDamperBarStopsThem) {
    const struct {
        int key;
        double shortest, longest;
    } cases[] = {{kLowest, 8.0, 20.0}, {kHighest, 2.0, 5.0}};
    for (const auto& c : cases) {
        const auto k = static_cast<uint8_t>(c.key);
        const double t60 = test::pedalledPartialT60(*rig_, kVibraphone, kRoomOff, c.key, 3.3);
        const std::vector<test::PlayerEvent> damped = {{0.05, {0x90, k, 80}}, {0.4, {0x80, k, 64}}};
        const PlayerTake d = rig_->play(kVibraphone, damped, 1.2, kRoomOff);
        ASSERT_TRUE(d.rendered) << d.error;
        const std::vector<float> y = d.mono();
        const double held = test::rmsDb(y, d.frames(0.3), d.frames(0.4));
        const double after = test::rmsDb(y, d.frames(0.9), d.frames(1.0));
        std::printf("key %d: pedal down T60 of partial 1 %.1f s; without it %.1f dB 0.5 s after the release\n", c.key,
                    t60, after - held);
        EXPECT_GE(t60, c.shortest) << c.key;
        EXPECT_LE(t60, c.longest) << c.key;
        EXPECT_LT(after - held, -40.0) << c.key;
    }
}

// The motor of the slow and the fast preset: the whole output swells at
// the Tremolo Rate (within 2 %), its trough the Tremolo Depth under its
// crest (within 0.5 dB), both channels together, with the mono switch
// (the fast preset's) or without it (the instrument's own phases).
// Measured as the take over the same note of the same preset with the
// motor off, which differs by the tremolo's gain alone.
TEST_F(VibraphoneAsHeard, TheMotorSwellsEveryChannelTogetherAtItsRateAndDepth) {
    const struct {
        const char* preset;
        double rate, depthDb;
    } cases[] = {{"Vibraphone slow motor", 3.0, 4.0}, {"Vibraphone fast motor", 7.5, 5.0}};
    for (const auto& c : cases) {
        const PlayerTake still = rig_->playNote(c.preset, 65, 80, 2.6, 0.1, kRoomAndMotorOff);
        const PlayerTake t = rig_->playNote(c.preset, 65, 80, 2.6, 0.1, kRoomOff);
        ASSERT_TRUE(still.rendered && t.rendered) << still.error << t.error;
        const double frame = 0.002;
        const std::vector<double> left = test::envelopeRatio(t.left, still.left, t.rate, frame);
        const std::vector<double> right = test::envelopeRatio(t.right, still.right, t.rate, frame);
        const test::EnvelopeModulation m = test::envelopeModulation(left, frame, 0.4, 2.5);
        double apart = 0.0;
        for (size_t i = static_cast<size_t>(0.4 / frame); i < left.size() && i < static_cast<size_t>(2.5 / frame); ++i)
            apart = std::max(apart, std::abs(20.0 * std::log10(left[i] / right[i])));
        std::printf("%s: swell at %.3f Hz, trough %.2f dB, channels %.3f dB apart\n", c.preset, m.rate, m.troughDb,
                    apart);
        EXPECT_NEAR(m.rate, c.rate, 0.02 * c.rate);
        EXPECT_NEAR(m.troughDb, c.depthDb, 0.5);
        EXPECT_LT(apart, 0.1);
    }
}

// With the motor off nothing swells: once modes 2 and 3 have faded
// (from 1 s on), the level of a held F4 falls in a straight line in dB
// within 0.2 dB (20 ms frames).
TEST_F(VibraphoneAsHeard, WithTheMotorOffTheLevelDoesNotSwell) {
    const PlayerTake t = rig_->playNote(kVibraphone, 65, 80, 3.1, 0.1, kRoomOff);
    ASSERT_TRUE(t.rendered) << t.error;
    const std::vector<float> x = t.mono();
    std::vector<double> s, db;
    for (double at = 1.0; at + 0.02 <= 3.0; at += 0.02) {
        s.push_back(at);
        db.push_back(test::rmsDb(x, t.onset + t.frames(at), t.onset + t.frames(at + 0.02)));
    }
    double ms = 0.0, mdb = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        ms += s[i] / static_cast<double>(s.size());
        mdb += db[i] / static_cast<double>(s.size());
    }
    double sxy = 0.0, sxx = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        sxy += (s[i] - ms) * (db[i] - mdb);
        sxx += (s[i] - ms) * (s[i] - ms);
    }
    const double slope = sxy / sxx;
    double worst = 0.0;
    for (size_t i = 0; i < s.size(); ++i) worst = std::max(worst, std::abs(db[i] - (mdb + slope * (s[i] - ms))));
    std::printf("motor off: the level of F4 strays %.3f dB from a straight decay over 1-3 s\n", worst);
    EXPECT_LT(worst, 0.2);
}

// A harder stroke brings out modes 2 and 3: the first 50 ms are brighter
// at velocity 110 than at 64.
TEST_F(VibraphoneAsHeard, AHarderStrokeIsBrighter) {
    for (int key : {kLowest, 65, 77, kHighest}) EXPECT_GE(test::hardOverSoftCentroid(*rig_, kVibraphone, key), 1.1) << key;
}

// Hard cord mallets bring out the upper modes: the first 50 ms of a
// mezzo-forte F4 brighter than with the medium yarn mallets.
TEST_F(VibraphoneAsHeard, TheHardMalletsAreBrighter) {
    const double plain = test::measureStrike(*rig_, kVibraphone, 65, 80).attackCentroid;
    const double hard = test::measureStrike(*rig_, "Vibraphone hard mallets", 65, 80).attackCentroid;
    std::printf("F4 v80: centroid of the first 50 ms %.0f Hz, hard mallets %.0f Hz\n", plain, hard);
    EXPECT_GT(hard, 1.1 * plain);
}

// Every key F3-F6 struck in turn at the softest, a middle and the hardest
// velocity: every sample finite, the passage under -1 dBFS, audible from
// velocity 64 up.
TEST_F(VibraphoneAsHeard, EveryKeyAtEveryVelocityPlaysFinite) {
    test::expectEveryKeyPlaysFinite(*rig_, kVibraphone, kLowest, kHighest);
}

// From the model alone (the engine rig): mode 1's T60 falls from key to
// key, never by more than 15 %, and modes 2 and 3 decay at least three
// times as fast as mode 1 on every key.
TEST(VibraphoneModel, ItsDecayFallsSmoothlyAndItsUpperModesDieFaster) {
    test::RigSetup setup;
    setup.instrument = "vibraphone";
    test::InstrumentRig rig(setup);
    ASSERT_TRUE(rig.built());
    const std::vector<std::vector<double>> t60 = test::modeT60ByKey(rig);
    ASSERT_EQ(t60.size(), static_cast<size_t>(kHighest - kLowest + 1));
    const test::KeyDecayFigures f = test::keyDecayFigures(t60, 2);
    std::printf("T60 of mode 1: F3 %.2f s, F6 %.2f s, largest fall from key to key %.1f %%; modes 2 and 3 die at "
                "least %.1f times as fast\n",
                t60.front()[0], t60.back()[0], 100.0 * f.largestFall, f.leastUpperRatio);
    EXPECT_TRUE(f.falling);
    EXPECT_LE(f.largestFall, 0.15);
    EXPECT_GE(f.leastUpperRatio, 3.0);
}

}  // namespace
}  // namespace qndl
