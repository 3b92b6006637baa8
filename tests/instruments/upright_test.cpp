// SPDX-License-Identifier: GPL-3.0-or-later
// The studio upright measured as a player hears it: its dry preset
// "Upright close mic" through the plug-in's processor with the shipped
// store (rig/player_rig.h), against the grand's Concert with its room
// turned off. Shorter, stiffer bass strings than the grand's: a higher
// fitted inharmonicity in the bass and a shorter decay through the middle;
// a harder blow brighter; every key at every velocity finite and under
// full scale; and, from the model alone, a decay that falls along the
// keyboard.
#include "tests/instruments/rig/heard_instrument.h"
#include "tests/instruments/rig/instrument_rig.h"
#include "tests/instruments/rig/note_measure.h"
#include "tests/instruments/rig/player_measure.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/grand/grand_instrument.h"
#include "tools/instrument_builder/upright/upright_instrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace qndl {
namespace {

using test::PlayerRig;
using test::PlayerTake;

constexpr const char* kUpright = "Upright close mic";
constexpr const char* kGrand = "Concert";

const test::HeardInstrument kUprightDry = {
    kUpright, {}, [](int key) { return instruments::upright::uprightDesign().scale.at(key).inharmonicity; }};
const test::HeardInstrument kGrandDry = {kGrand, [](UserValues& v) { v.reverbSwitch = 0; },
                                         [](int key) { return instruments::grand::stringScale(key).inharmonicity; }};

class UprightAsHeard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<PlayerRig>(); }
    static void TearDownTestSuite() { rig_.reset(); }

    static test::InharmonicityFit fit(const test::HeardInstrument& instrument, int key) {
        return test::fitHeldNote(*rig_, instrument, key);
    }

    static std::unique_ptr<PlayerRig> rig_;
};

std::unique_ptr<PlayerRig> UprightAsHeard::rig_;

TEST_F(UprightAsHeard, ItsShortBassStringsAreStifferThanTheGrands) {
    for (int key : {21, 36}) {
        const test::InharmonicityFit upright = fit(kUprightDry, key);
        const test::InharmonicityFit grand = fit(kGrandDry, key);
        std::printf("key %d: fitted B upright %.2e (%d partials), grand %.2e (%d)\n", key, upright.b, upright.partials,
                    grand.b, grand.partials);
        ASSERT_GE(upright.partials, 8) << key;
        ASSERT_GE(grand.partials, 8) << key;
        EXPECT_GT(upright.b, 1.5 * grand.b) << key;
    }
}

TEST_F(UprightAsHeard, ItsNotesDieSoonerThanTheGrandsThroughTheMiddle) {
    for (int key : {48, 60, 69}) {
        const double ratio = test::partialT60Ratio(*rig_, kUprightDry, kGrandDry, key);
        EXPECT_GE(ratio, 0.5) << key;
        EXPECT_LE(ratio, 0.9) << key;
    }
}

TEST_F(UprightAsHeard, AHarderBlowIsBrighter) {
    for (int key : {36, 48, 60, 72, 84}) EXPECT_GE(test::hardOverSoftCentroid(*rig_, kUpright, key), 1.1) << key;
}

// Every key struck in turn, 60 ms apart, at the softest, a middle and the
// hardest velocity: every sample finite, the whole passage under -1 dBFS,
// audible from velocity 64 up.
TEST_F(UprightAsHeard, EveryKeyAtEveryVelocityPlaysFinite) {
    test::expectEveryKeyPlaysFinite(*rig_, kUpright, instruments::upright::kLowestKey,
                                    instruments::upright::kHighestKey);
}

// From the model alone (the engine rig): the T60 of partial 1, smoothed
// over five neighbouring keys, falls from octave to octave, no octave's
// median more than 15 % over the one below it (key by key the unisons'
// slow beats swing it by more, on the grand too), and no key's figure is
// lost.
TEST(UprightModel, ItsDecayFallsAlongTheKeyboard) {
    test::RigSetup setup;
    setup.instrument = "upright";
    test::InstrumentRig rig(setup);
    ASSERT_TRUE(rig.built());
    const std::vector<double> smooth = test::medianOfFive(test::partialT60ByKey(rig, 80));
    ASSERT_EQ(smooth.size(), 88u);
    for (double t : smooth) EXPECT_GT(t, 0.1);
    double previous = 1e9;
    for (size_t octave = 0; octave + 12 <= smooth.size(); octave += 12) {
        std::vector<double> band(smooth.begin() + static_cast<std::ptrdiff_t>(octave),
                                 smooth.begin() + static_cast<std::ptrdiff_t>(octave + 12));
        std::nth_element(band.begin(), band.begin() + 6, band.end());
        std::printf("octave from key %zu: median T60 of partial 1 %.2f s\n", 21 + octave, band[6]);
        EXPECT_LE(band[6], 1.15 * previous) << "octave from key " << 21 + octave;
        previous = band[6];
    }
    EXPECT_LT(previous, 0.5 * smooth.front());
}

}  // namespace
}  // namespace qndl
