// SPDX-License-Identifier: GPL-3.0-or-later
// The studio upright measured as a player hears it: its dry preset
// "Upright close mic" through the plug-in's processor with the shipped
// store (rig/player_rig.h), against the grand's Concert with its room
// turned off. Shorter, stiffer bass strings than the grand's: a higher
// fitted inharmonicity in the bass and a shorter decay through the middle;
// a harder blow brighter; every key at every velocity finite and under
// full scale; and, from the model alone, a decay that falls along the
// keyboard.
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

struct Instrument {
    const char* preset;
    test::PresetEdit edit;
    double (*designB)(int key);
};

const Instrument kUprightDry = {kUpright, {},
                                [](int key) { return instruments::upright::uprightDesign().scale.at(key).inharmonicity; }};
const Instrument kGrandDry = {kGrand, [](UserValues& v) { v.reverbSwitch = 0; },
                              [](int key) { return instruments::grand::stringScale(key).inharmonicity; }};

class UprightAsHeard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<PlayerRig>(); }
    static void TearDownTestSuite() { rig_.reset(); }

    // A mezzo-forte note held three seconds, its inharmonicity fitted from
    // the partials of 0.2-1.2 s after the onset.
    static test::InharmonicityFit fit(const Instrument& instrument, int key, PlayerTake* kept = nullptr) {
        PlayerTake t = rig_->playNote(instrument.preset, key, 80, 3.0, 0.0, instrument.edit);
        EXPECT_TRUE(t.rendered) << instrument.preset << " " << key << ": " << t.error;
        const std::vector<float> x = t.mono();
        const double f0 = instruments::equalTemperedFrequency(key);
        const int partials = std::max(4, std::min(40, static_cast<int>(8000.0 / f0)));
        const test::InharmonicityFit f = test::fitInharmonicity(x, t.onset + t.frames(0.2), t.onset + t.frames(1.2),
                                                                t.rate, f0, instrument.designB(key), partials);
        if (kept != nullptr) *kept = std::move(t);
        return f;
    }

    // The T60 of partial 1 over 0.3-3 s, the median over the key and its
    // two neighbours either side: one key's figure swings with the beats
    // of its unison, whose period is of the window's length.
    static double partialT60Around(const Instrument& instrument, int key) {
        std::vector<double> t60;
        for (int k = key - 2; k <= key + 2; ++k) {
            PlayerTake t;
            const test::InharmonicityFit f = fit(instrument, k, &t);
            const std::vector<float> x = t.mono();
            const std::vector<float> fromOnset(x.begin() + static_cast<std::ptrdiff_t>(t.onset), x.end());
            t60.push_back(test::partialT60(fromOnset, t.rate, f.fundamental(), 0.3, 3.0));
        }
        std::nth_element(t60.begin(), t60.begin() + 2, t60.end());
        return t60[2];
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
        const double upright = partialT60Around(kUprightDry, key);
        const double grand = partialT60Around(kGrandDry, key);
        std::printf("key %d: T60 of partial 1 upright %.2f s, grand %.2f s, ratio %.2f\n", key, upright, grand,
                    upright / grand);
        EXPECT_GE(upright / grand, 0.5) << key;
        EXPECT_LE(upright / grand, 0.9) << key;
    }
}

TEST_F(UprightAsHeard, AHarderBlowIsBrighter) {
    for (int key : {36, 48, 60, 72, 84}) {
        const double soft = test::measureStrike(*rig_, kUpright, key, 64).attackCentroid;
        const double hard = test::measureStrike(*rig_, kUpright, key, 110).attackCentroid;
        std::printf("key %d: centroid of the first 50 ms v64 %.0f Hz, v110 %.0f Hz, ratio %.2f\n", key, soft, hard,
                    hard / soft);
        EXPECT_GE(hard / soft, 1.1) << key;
    }
}

// Every key struck in turn, 60 ms apart, at the softest, a middle and the
// hardest velocity: every sample finite, the whole passage under -1 dBFS,
// audible from velocity 64 up.
TEST_F(UprightAsHeard, EveryKeyAtEveryVelocityPlaysFinite) {
    for (int velocity : {1, 64, 127}) {
        std::vector<test::PlayerEvent> events;
        double at = 0.0;
        for (int key = instruments::upright::kLowestKey; key <= instruments::upright::kHighestKey; ++key) {
            const auto k = static_cast<uint8_t>(key);
            events.push_back({at, {0x90, k, static_cast<uint8_t>(velocity)}});
            events.push_back({at + 0.05, {0x80, k, 64}});
            at += 0.06;
        }
        const PlayerTake t = rig_->play(kUpright, events, at + 0.5);
        ASSERT_TRUE(t.rendered) << t.error;
        size_t notFinite = 0;
        for (size_t i = 0; i < t.left.size(); ++i) notFinite += !std::isfinite(t.left[i]) || !std::isfinite(t.right[i]);
        const double peakDb = 20.0 * std::log10(t.peak() + 1e-30);
        std::printf("v%d: every key, peak %.1f dBFS\n", velocity, peakDb);
        EXPECT_EQ(notFinite, 0u) << "v" << velocity;
        EXPECT_LT(peakDb, -1.0) << "v" << velocity;
        if (velocity >= 64) EXPECT_GT(peakDb, -50.0) << "v" << velocity;
    }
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
