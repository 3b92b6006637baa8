// SPDX-License-Identifier: GPL-3.0-or-later
// The harpsichord measured as a player hears it: its presets through the
// plug-in's processor with the shipped store (rig/player_rig.h), the front
// 8' of its dry preset against the grand's Concert with the room turned
// off. A quill plucking a thin string: level and timbre nearly deaf to the
// touch, an attack far brighter than a felt hammer's, the plucking point's
// dips in the spectrum, a small inharmonicity, short notes falling evenly
// from the bass to the top; the 4' lifts the even partials, the lute stop
// brightens, the buff stop shortens, the period preset tunes low and pure.
#include "tests/instruments/rig/heard_instrument.h"
#include "tests/instruments/rig/player_measure.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/grand/grand_instrument.h"
#include "tools/instrument_builder/harpsichord/harpsichord_instrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace qndl {
namespace {

using test::PlayerRig;
namespace hc = instruments::harpsichord;

constexpr const char* kHarpsichord = "Harpsichord";
constexpr const char* kDry = "Harpsichord 8' dry";

// Long enough for the fits of 0.2-1.2 s after the onset.
constexpr double kShortHold = 1.3;

const test::PresetEdit kRoomOff = [](UserValues& v) { v.reverbSwitch = 0; };
double harpsichordB(int key) { return hc::harpsichordDesign(hc::Registration::kEight).scale.at(key).inharmonicity; }
const test::HeardInstrument kEightDry = {kDry, {}, &harpsichordB};

class HarpsichordAsHeard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<PlayerRig>(); }
    static void TearDownTestSuite() { rig_.reset(); }
    static std::unique_ptr<PlayerRig> rig_;
};

std::unique_ptr<PlayerRig> HarpsichordAsHeard::rig_;

// The levels (dB) of partials 1..count of a held note over 20-300 ms, at
// the frequencies of the fitted series.
std::vector<double> partialLevels(PlayerRig& rig, const test::HeardInstrument& instrument, int key, int count) {
    test::PlayerTake t;
    const test::InharmonicityFit f = test::fitHeldNote(rig, instrument, key, &t, 8000.0, kShortHold);
    EXPECT_GE(f.partials, 3) << instrument.preset << " " << key;
    std::vector<double> levels;
    if (!t.rendered) return std::vector<double>(static_cast<size_t>(count), -300.0);
    const std::vector<float> x = t.mono();
    for (int n = 1; n <= count; ++n) {
        const double hz = n * f.f0 * std::sqrt(1.0 + f.b * n * n);
        levels.push_back(test::partialLevelDb(x, t.onset + t.frames(0.02), t.onset + t.frames(0.3), t.rate, hz));
    }
    return levels;
}

// The plectrum, not the finger, decides where the string slips off: from
// velocity 30 to 127 the peak moves by 3 dB at most, and the first 50 ms
// are as bright at 110 as at 64.
TEST_F(HarpsichordAsHeard, LevelAndTimbreAreNearlyDeafToTheTouch) {
    for (int key : {36, 60, 84}) {
        double lowest = 1e9, highest = -1e9;
        for (int velocity : {30, 64, 100, 127}) {
            const double peak = test::measureStrike(*rig_, kDry, key, velocity).peakDb;
            lowest = std::min(lowest, peak);
            highest = std::max(highest, peak);
        }
        std::printf("key %d: peaks over v30-127 within %.2f dB\n", key, highest - lowest);
        EXPECT_LE(highest - lowest, 3.0) << key;
        const double ratio = test::hardOverSoftCentroid(*rig_, kDry, key);
        EXPECT_GE(ratio, 0.95) << key;
        EXPECT_LE(ratio, 1.05) << key;
    }
}

// A quill's pluck puts far more into the upper partials than a felt
// hammer's blow: at C4 the first 50 ms are at least half as bright again
// as the grand's.
TEST_F(HarpsichordAsHeard, ItsAttackIsFarBrighterThanTheGrands) {
    const double harpsichord = test::measureStrike(*rig_, kDry, 60, 80).attackCentroid;
    double grand = 0.0;
    {
        const test::PlayerTake t = rig_->playNote("Concert", 60, 80, 0.7, 0.5, kRoomOff);
        ASSERT_TRUE(t.rendered) << t.error;
        grand = test::spectralCentroid(t.mono(), t.onset, t.onset + t.frames(0.05), t.rate, 20.0, 20000.0);
    }
    std::printf("C4 v80: centroid of the first 50 ms harpsichord %.0f Hz, grand %.0f Hz, ratio %.2f\n", harpsichord,
                grand, harpsichord / grand);
    EXPECT_GE(harpsichord, 1.5 * grand);
}

// The string plucked at a fraction beta of its length lacks the partials
// near k / beta: each lies well under both its neighbours.
TEST_F(HarpsichordAsHeard, ItsSpectrumDipsNearThePluckingPoint) {
    const instruments::PluckDesign pluck = hc::harpsichordPluck(hc::Registration::kEight);
    for (int key : {48, 60}) {
        const double beta = instruments::pluckPointAt(pluck, key);
        const int dip = static_cast<int>(std::lround(1.0 / beta));
        const std::vector<double> levels = partialLevels(*rig_, kEightDry, key, dip + 1);
        const double under = std::min(levels[dip - 2], levels[dip]) - levels[dip - 1];
        std::printf("key %d: plucked at %.3f, partial %d %.1f dB under its nearer neighbour\n", key, beta, dip, under);
        EXPECT_GE(under, 6.0) << key;
    }
}

// Thin iron at a long scaling: the fitted inharmonicity at C5 is
// 3e-5..1e-4, a tenth of a modern grand's there.
TEST_F(HarpsichordAsHeard, ItsStringsAreNearlyHarmonic) {
    const test::InharmonicityFit f = test::fitHeldNote(*rig_, kEightDry, 72, nullptr, 12000.0, kShortHold);
    std::printf("C5: fitted B %.2e (%d partials)\n", f.b, f.partials);
    ASSERT_GE(f.partials, 3);
    EXPECT_GE(f.b, 3e-5);
    EXPECT_LE(f.b, 1e-4);
}

// Partial 1 rings 5-15 s in the bass, 2-5 s at C4 and 0.5-2 s at the
// top; from key to key it falls, never by more than 15 %, never rising
// (a single string: no unison's beats to smooth over).
TEST_F(HarpsichordAsHeard, ItsNotesShortenEvenlyFromTheBassToTheTop) {
    const std::vector<double> t60 = test::heldPartialT60ByKey(*rig_, kEightDry, hc::kLowestKey, hc::kHighestKey);
    ASSERT_EQ(t60.size(), static_cast<size_t>(hc::kHighestKey - hc::kLowestKey + 1));
    const auto at = [&](int key) { return t60[static_cast<size_t>(key - hc::kLowestKey)]; };
    std::printf("T60 of partial 1: F1 %.2f s, C2 %.2f s, C3 %.2f s, C4 %.2f s, C5 %.2f s, C6 %.2f s, F6 %.2f s\n",
                at(29), at(36), at(48), at(60), at(72), at(84), at(89));
    for (int key : {29, 36}) {
        EXPECT_GE(at(key), 5.0) << key;
        EXPECT_LE(at(key), 15.0) << key;
    }
    EXPECT_GE(at(60), 2.0);
    EXPECT_LE(at(60), 5.0);
    EXPECT_GE(at(89), 0.5);
    EXPECT_LE(at(89), 2.0);
    for (int key = hc::kLowestKey + 1; key <= hc::kHighestKey; ++key) {
        const double step = at(key) / at(key - 1);
        EXPECT_LE(step, 1.0) << "key " << key << " rises: " << at(key - 1) << " s to " << at(key) << " s";
        EXPECT_GE(step, 0.85) << "key " << key << " falls by more than 15 %: " << at(key - 1) << " s to " << at(key)
                              << " s";
    }
}

// The registrations and stops: the 4' lifts partial 2 against partial 1
// by 6 dB or more over the 8' alone; the lute plucks near the nut, the
// attack brighter; the buff's leather shortens the note.
TEST_F(HarpsichordAsHeard, TheRegistrationsAndStopsChangeTheSound) {
    const test::HeardInstrument eightFour = {"Harpsichord 8'+4'", kRoomOff, &harpsichordB};
    const std::vector<double> eight = partialLevels(*rig_, kEightDry, 60, 2);
    const std::vector<double> withFour = partialLevels(*rig_, eightFour, 60, 2);
    const double lift = (withFour[1] - withFour[0]) - (eight[1] - eight[0]);
    std::printf("C4: partial 2 over partial 1, 8' %.1f dB, 8'+4' %.1f dB\n", eight[1] - eight[0],
                withFour[1] - withFour[0]);
    EXPECT_GE(lift, 6.0);

    const double plain = test::measureStrike(*rig_, kDry, 60, 80).attackCentroid;
    const test::PlayerTake lute = rig_->playNote("Harpsichord lute", 60, 80, 0.7, 0.5, kRoomOff);
    ASSERT_TRUE(lute.rendered) << lute.error;
    const double nasal = test::spectralCentroid(lute.mono(), lute.onset, lute.onset + lute.frames(0.05), lute.rate,
                                                20.0, 20000.0);
    std::printf("C4 v80: centroid of the first 50 ms plain %.0f Hz, lute %.0f Hz\n", plain, nasal);
    EXPECT_GE(nasal, 1.2 * plain);

    const auto heldDecay = [&](const char* preset) {
        const test::PlayerTake t = rig_->playNote(preset, 60, 80, 2.0, 0.0, kRoomOff);
        EXPECT_TRUE(t.rendered) << t.error;
        const std::vector<float> x = t.mono();
        const std::vector<float> fromOnset(x.begin() + static_cast<std::ptrdiff_t>(t.onset), x.end());
        return test::levelDecayT60(fromOnset, t.rate, 0.05, 0.6);
    };
    const double open = heldDecay(kDry), buff = heldDecay("Harpsichord buff");
    std::printf("C4: level T60 over 50-600 ms plain %.2f s, buff %.2f s\n", open, buff);
    EXPECT_LT(buff, 0.4 * open);
}

// The jack falling back is heard (the felt flag's thump), yet stays far
// under the pluck: the 100 ms after the release (the damped note and the
// thump) 15-45 dB under the note's first 100 ms, at the bottom, in the
// middle and at the top of the compass (where the note has died by then
// and the thump is heard alone).
TEST_F(HarpsichordAsHeard, TheReleaseThumpStaysUnderTheNote) {
    for (int key : {36, 60, 84}) {
        const test::PlayerTake t = rig_->playNote(kDry, key, 80, 1.0, 0.6);
        ASSERT_TRUE(t.rendered) << t.error;
        const std::vector<float> x = t.mono();
        const double pluck = test::rmsDb(x, t.onset, t.onset + t.frames(0.1));
        const double after = test::rmsDb(x, t.frames(1.0), t.frames(1.1));
        std::printf("key %d: first 100 ms %.1f dB, after the release %.1f dB\n", key, pluck, after);
        EXPECT_LT(after, pluck - 15.0) << key;
        EXPECT_GT(after, pluck - 45.0) << key;
    }
}

// The period preset sounds A4 at 415 Hz and C4-E4 as a pure major third
// (quarter-comma meantone: 386 cents against the equal 400).
TEST_F(HarpsichordAsHeard, ThePeriodPresetTunesToFourFifteenAndMeantone) {
    const test::HeardInstrument period = {"Harpsichord 415 Hz meantone", kRoomOff, &harpsichordB};
    const auto cents = [](double ratio) { return 1200.0 * std::log2(ratio); };
    const double a440 = test::fitHeldNote(*rig_, kEightDry, 69, nullptr, 8000.0, kShortHold).fundamental();
    const double a415 = test::fitHeldNote(*rig_, period, 69, nullptr, 8000.0, kShortHold).fundamental();
    const double c = test::fitHeldNote(*rig_, period, 60, nullptr, 8000.0, kShortHold).fundamental();
    const double e = test::fitHeldNote(*rig_, period, 64, nullptr, 8000.0, kShortHold).fundamental();
    std::printf("A4 %.2f Hz, period %.2f Hz; C4-E4 in the period preset %.1f cents\n", a440, a415, cents(e / c));
    EXPECT_NEAR(cents(a415 / a440), cents(415.0 / 440.0), 1.5);
    EXPECT_NEAR(cents(e / c), 386.3, 3.0);
}

// Every key F1-F6 struck in turn: in the first preset at the softest, a
// middle and the hardest velocity, and in the other registrations at the
// hardest; every sample finite, the passage under -1 dBFS and audible.
TEST_F(HarpsichordAsHeard, EveryKeyAtEveryVelocityPlaysFinite) {
    const std::pair<const char*, int> cases[] = {
        {kHarpsichord, 1}, {kHarpsichord, 64}, {kHarpsichord, 127}, {"Harpsichord 8'+4'", 127}, {kDry, 127},
    };
    for (const auto& [preset, velocity] : cases) {
        const test::EveryKeyFigures f = test::playEveryKey(*rig_, preset, hc::kLowestKey, hc::kHighestKey, velocity);
        ASSERT_TRUE(f.rendered) << preset;
        std::printf("%s v%d: every key, peak %.1f dBFS\n", preset, velocity, f.peakDb);
        EXPECT_EQ(f.notFinite, 0u) << preset << " v" << velocity;
        EXPECT_LT(f.peakDb, -1.0) << preset << " v" << velocity;
        EXPECT_GT(f.peakDb, -50.0) << preset << " v" << velocity;
    }
}

}  // namespace
}  // namespace qndl
