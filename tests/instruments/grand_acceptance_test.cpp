// SPDX-License-Identifier: GPL-3.0-or-later
// The concert grand measured on rendered notes: its model built by the real
// model builder from the instrument builder's data, single notes played
// through the engine front (offline, one core, room reverb off) and
// measured: the inharmonicity fitted from the partials, the decay by
// register and its two stages, brightness over velocity, the
// stretch of the tuning as the Concert preset gives it, and onsets and
// releases without a click.
#include "tests/instruments/rig/note_measure.h"
#include "tests/instruments/rig/instrument_rig.h"
#include "tools/instrument_builder/grand/grand_instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace qndl {
namespace {

using test::InstrumentRig;
using test::NoteTake;

constexpr double kRate = InstrumentRig::kRate;
constexpr int kMeasureVelocity = 80;
constexpr double kHeld = 3.2;

size_t at(double seconds) { return static_cast<size_t>(seconds * kRate); }

// One rig for the suite, and one held note per key (3.2 s at velocity 80)
// shared by the inharmonicity and decay measurements.
class GrandAcceptance : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<InstrumentRig>(); }
    static void TearDownTestSuite() {
        takes_.clear();
        rig_.reset();
    }
    static InstrumentRig& rig() { return *rig_; }
    static const NoteTake& heldNote(int key) {
        auto found = takes_.find(key);
        if (found == takes_.end()) found = takes_.emplace(key, rig_->play(key, kMeasureVelocity, kHeld, 0.05)).first;
        return found->second;
    }
    static double frequencyOf(int key) { return rig_->note(key)->frequency.value(); }

private:
    static std::unique_ptr<InstrumentRig> rig_;
    static std::map<int, NoteTake> takes_;
};

std::unique_ptr<InstrumentRig> GrandAcceptance::rig_;
std::map<int, NoteTake> GrandAcceptance::takes_;

TEST_F(GrandAcceptance, EveryKeyBuildsWithItsStringsAndPartials) {
    ASSERT_TRUE(rig().built());
    for (int key = instruments::grand::kLowestKey; key <= instruments::grand::kHighestKey; ++key) {
        const NoteModel* note = rig().note(key);
        ASSERT_NE(note, nullptr) << key;
        const int strings = key < instruments::grand::kFirstBichordKey ? 1 : (key < instruments::grand::kFirstTrichordKey ? 2 : 3);
        EXPECT_EQ(note->modes.frequencies.rows, strings) << key;
        EXPECT_GT(note->modes.frequencies.columns, 0) << key;
    }
}

// ----- inharmonicity -----

struct InharmonicityCase {
    int key;
    double low, high;  // bracket of the fitted B
};

class GrandInharmonicity : public GrandAcceptance, public ::testing::WithParamInterface<InharmonicityCase> {};

TEST_P(GrandInharmonicity, FittedFromTheRenderedPartials) {
    const InharmonicityCase c = GetParam();
    const NoteTake& take = heldNote(c.key);
    const double f0 = frequencyOf(c.key);
    const int partials = std::max(4, std::min(40, static_cast<int>(8000.0 / f0)));
    const test::InharmonicityFit fit = test::fitInharmonicity(take.left, at(0.2), at(1.2), kRate, f0,
                                                              instruments::grand::stringScale(c.key).inharmonicity, partials);
    std::printf("key %d: B %.3g from %d partials, f0 %.2f Hz\n", c.key, fit.b, fit.partials, fit.f0);
    ASSERT_GE(fit.partials, 3);
    EXPECT_GE(fit.b, c.low);
    EXPECT_LE(fit.b, c.high);
}

// About 1e-4 at C3, 3e-4 at C4, 7e-4 at A4, 1e-3 at C5, 5e-3 at A6 and
// 2.5-3e-4 at A0, and the minimum near the bass break (C2).
INSTANTIATE_TEST_SUITE_P(Registers, GrandInharmonicity,
                         ::testing::Values(InharmonicityCase{21, 2.4e-4, 3.2e-4}, InharmonicityCase{36, 5e-5, 1.0e-4},
                                           InharmonicityCase{48, 0.8e-4, 1.3e-4}, InharmonicityCase{60, 2.6e-4, 3.8e-4},
                                           InharmonicityCase{69, 6.0e-4, 8.5e-4},
                                           InharmonicityCase{72, 0.85e-3, 1.2e-3},
                                           InharmonicityCase{93, 4.0e-3, 6.0e-3}));

// ----- decay -----

struct DecayCase {
    int key;
    double low, high;  // bracket of the level's T60 over the first 3 s (s)
    bool twoStage;     // the first second decays faster than the third
};

class GrandDecay : public GrandAcceptance, public ::testing::WithParamInterface<DecayCase> {};

TEST_P(GrandDecay, LevelT60ByRegister) {
    const DecayCase c = GetParam();
    const NoteTake& take = heldNote(c.key);
    EXPECT_TRUE(take.allNormal);
    const double t60 = test::levelDecayT60(take.left, kRate, 0.05, 3.0);
    const double prompt = test::levelDecayT60(take.left, kRate, 0.05, 1.0);
    const double after = test::levelDecayT60(take.left, kRate, 2.0, 3.0);
    std::printf("key %d: T60 %.2f s (first second %.2f s, third %.2f s)\n", c.key, t60, prompt, after);
    EXPECT_GE(t60, c.low);
    EXPECT_LE(t60, c.high);
    if (c.twoStage) EXPECT_LT(prompt * 1.2, after);
}

// About 15 s in the lowest octave, 8-9 s at C3, 7-9 s at C4 with a faster
// first stage, 5 s at A4 and 3 s at C7.
INSTANTIATE_TEST_SUITE_P(Registers, GrandDecay,
                         ::testing::Values(DecayCase{21, 12.0, 19.0, false}, DecayCase{33, 12.0, 19.0, false},
                                           DecayCase{48, 7.5, 10.0, false}, DecayCase{60, 6.5, 9.5, true},
                                           DecayCase{69, 4.0, 6.5, false}, DecayCase{96, 2.2, 4.0, false}));

// ----- velocity -----

TEST_F(GrandAcceptance, BrightnessRisesWithVelocityThroughTheMiddle) {
    for (int key : {48, 60, 72}) {
        const NoteTake soft = rig().play(key, 64, 0.06, 0.0);
        const NoteTake hard = rig().play(key, 110, 0.06, 0.0);
        const double ratio = test::spectralCentroid(hard.left, 0, at(0.05), kRate) /
                             test::spectralCentroid(soft.left, 0, at(0.05), kRate);
        std::printf("key %d: centroid ratio 110 / 64 %.2f\n", key, ratio);
        EXPECT_GE(ratio, 1.15) << key;
    }
}

// Loudness against velocity is measured as a player hears it, through
// the processor (grand_player_test.cpp).

// ----- tuning -----

// The grand as the user gets it: the Concert preset, whose Detune curve
// carries the tuner's stretch of the deep bass on top of the tuning fit.
class GrandTuning : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UserValues concert;
        if (!test::builtInPreset("Concert", concert)) return;
        test::RigSetup setup;
        setup.preset = &concert;
        rig_ = std::make_unique<InstrumentRig>(setup);
    }
    static void TearDownTestSuite() { rig_.reset(); }
    void SetUp() override { ASSERT_TRUE(rig_ != nullptr && rig_->built()) << "the Concert preset did not build"; }
    static double centsOf(double frequency, int key) {
        return 1200.0 * std::log2(frequency / instruments::equalTemperedFrequency(key));
    }
    static double modelCents(int key) { return centsOf(rig_->note(key)->frequency.value(), key); }

    static std::unique_ptr<InstrumentRig> rig_;
};

std::unique_ptr<InstrumentRig> GrandTuning::rig_;

TEST_F(GrandTuning, OctavesStretchSmoothlyAsOnARealGrand) {
    std::vector<double> cents;
    for (int key = instruments::grand::kLowestKey; key <= instruments::grand::kHighestKey; ++key) cents.push_back(modelCents(key));
    // Rising along the whole keyboard; up to C7 no key more than 2 cents
    // from its neighbour (above it the treble's own stretch grows to about
    // 3 cents a key); and nowhere a step: no key's rise differs from the
    // one below it by more than half a cent, at the bass break, where the
    // bass stretch joins the fit or between the points of its curve.
    for (size_t i = 1; i < cents.size(); ++i) {
        const int key = static_cast<int>(i) + instruments::grand::kLowestKey;
        const double rise = cents[i] - cents[i - 1];
        EXPECT_GT(rise, -0.05) << key;
        if (key <= 96) EXPECT_LT(rise, 2.0) << key;
        if (i >= 2) EXPECT_LT(std::fabs(rise - (cents[i - 1] - cents[i - 2])), 0.5) << key;
    }
    std::printf("stretch: A0 %.1f cents, C8 %.1f cents\n", cents.front(), cents.back());
    EXPECT_NEAR(cents[69 - instruments::grand::kLowestKey], 0.0, 0.01);
    EXPECT_GE(cents.front(), -35.0);
    EXPECT_LE(cents.front(), -25.0);
    EXPECT_GE(cents.back(), 25.0);
    EXPECT_LE(cents.back(), 40.0);
}

struct StretchCase {
    int key;
    double low, high;  // bracket of the rendered fundamental, cents from equal temperament
};

class GrandStretch : public GrandTuning, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(GrandStretch, RenderedFundamentalAgainstEqualTemperament) {
    // The fundamental fitted from the partials of a held note: where the
    // tuning puts it, and within 1.5 cents of the model's note frequency
    // (the bridge and the unison pull the sounding partials a little).
    const StretchCase c = GetParam();
    const NoteTake take = rig_->play(c.key, kMeasureVelocity, 1.4, 0.0);
    const double f0 = rig_->note(c.key)->frequency.value();
    const int partials = std::max(4, std::min(40, static_cast<int>((c.key < 96 ? 8000.0 : 20000.0) / f0)));
    const test::InharmonicityFit fit = test::fitInharmonicity(take.left, at(0.2), at(1.2), kRate, f0,
                                                              instruments::grand::stringScale(c.key).inharmonicity, partials);
    const double rendered = centsOf(fit.fundamental(), c.key);
    std::printf("key %d: rendered %.2f cents, model %.2f cents\n", c.key, rendered, modelCents(c.key));
    ASSERT_GT(fit.first, 0.0);
    EXPECT_GE(rendered, c.low);
    EXPECT_LE(rendered, c.high);
    EXPECT_NEAR(rendered, modelCents(c.key), 1.5);
}

// About -30 cents at A0, -12 at A1, -4 at A2, a little flat at C4, +13 at
// C7 and +35 at C8 (Railsback's aural curve).
INSTANTIATE_TEST_SUITE_P(Keys, GrandStretch,
                         ::testing::Values(StretchCase{21, -35.0, -25.0}, StretchCase{33, -16.0, -8.0},
                                           StretchCase{45, -7.0, -2.0}, StretchCase{60, -3.0, 0.0},
                                           StretchCase{96, 8.0, 20.0}, StretchCase{108, 25.0, 40.0}));

// ----- clicks -----

class GrandEdges : public GrandAcceptance, public ::testing::WithParamInterface<int> {};

TEST_P(GrandEdges, OnsetAndReleaseHaveNoClick) {
    // At full velocity: the first millisecond of sound steps no more than
    // twice as far as the following 20 ms, and the 5 ms after the release
    // no more than 1.5 times as far as the 20 ms before it.
    const int key = GetParam();
    const NoteTake t = rig().play(key, 127, 0.5, 0.3);
    EXPECT_TRUE(t.allNormal);
    const size_t first = test::firstSoundingFrame(t.left);
    ASSERT_LT(first, at(0.01));
    const double onset = test::largestStep(t.left, first, first + at(0.001)) /
                         test::largestStep(t.left, first + at(0.001), first + at(0.021));
    const double release = test::largestStep(t.left, t.releaseAt, t.releaseAt + at(0.005)) /
                           test::largestStep(t.left, t.releaseAt - at(0.02), t.releaseAt);
    std::printf("key %d: onset step ratio %.2f, release step ratio %.2f\n", key, onset, release);
    EXPECT_LT(onset, 2.0);
    EXPECT_LT(release, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Keys, GrandEdges, ::testing::Values(21, 60, 84));

}  // namespace
}  // namespace qndl
