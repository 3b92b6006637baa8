// SPDX-License-Identifier: GPL-3.0-or-later
// The concert grand as a player hears it: notes rendered through the
// plug-in's processor with the shipped store and presets, by MIDI
// velocity, as lumo-render renders them (rig/player_rig.h). Brightness
// that rises with the blow, no treble noise left ringing, attack sounds
// (knock and keybed thump) low and following the blow, loudness and peak
// that follow the velocity, and the voicing presets either side of Concert.
#include "tests/instruments/rig/note_measure.h"
#include "tests/instruments/rig/player_measure.h"
#include "tests/instruments/rig/player_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace qndl {
namespace {

using test::PlayerRig;
using test::PlayerTake;
using test::StrikeFigures;

const int kKeys[] = {36, 48, 60, 69, 72, 84};  // C2, C3, C4, A4, C5, C6
const int kVelocities[] = {32, 64, 96, 127};

class GrandAsHeard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<PlayerRig>(); }
    static void TearDownTestSuite() {
        strikes_.clear();
        rig_.reset();
    }
    static PlayerRig& rig() { return *rig_; }
    // One measured strike per preset, key and velocity, shared by the tests.
    static const StrikeFigures& strike(const std::string& preset, int key, int velocity) {
        const auto id = std::make_tuple(preset, key, velocity);
        auto found = strikes_.find(id);
        if (found == strikes_.end()) found = strikes_.emplace(id, test::measureStrike(*rig_, preset, key, velocity)).first;
        EXPECT_TRUE(found->second.rendered) << preset << " " << key << " v" << velocity;
        return found->second;
    }

private:
    static std::unique_ptr<PlayerRig> rig_;
    static std::map<std::tuple<std::string, int, int>, StrikeFigures> strikes_;
};

std::unique_ptr<PlayerRig> GrandAsHeard::rig_;
std::map<std::tuple<std::string, int, int>, StrikeFigures> GrandAsHeard::strikes_;

TEST_F(GrandAsHeard, TheAttackGetsBrighterWithEveryHarderBlow) {
    // The centroid of the first 50 ms rises at every velocity step of every
    // key, by at least 1.25 times from mezzo-forte (64) to forte (110); a
    // mezzo-forte C4 sits between 1 and 2 kHz (concert grands 1.2-1.5 kHz).
    for (int key : kKeys) {
        double previous = 0.0;
        for (int v : kVelocities) {
            const double c = strike("Concert", key, v).attackCentroid;
            EXPECT_GT(c, previous) << "key " << key << " velocity " << v;
            previous = c;
        }
        const double ratio = strike("Concert", key, 110).attackCentroid / strike("Concert", key, 64).attackCentroid;
        std::printf("key %d: centroid 110 / 64 %.2f\n", key, ratio);
        EXPECT_GE(ratio, 1.25) << "key " << key;
    }
    const double mezzoForteC4 = strike("Concert", 60, 64).attackCentroid;
    EXPECT_GE(mezzoForteC4, 1000.0);
    EXPECT_LE(mezzoForteC4, 2000.0);
}

TEST_F(GrandAsHeard, NoTrebleNoiseIsLeftRingingAfterASoftNote) {
    // Half a second after the onset everything above 4 kHz lies at least
    // 30 dB under the whole note at p and mf.
    for (int key : kKeys)
        for (int v : {32, 64}) EXPECT_LT(strike("Concert", key, v).trebleAtHalfSecond, -30.0) << key << " v" << v;
}

TEST_F(GrandAsHeard, LoudnessAndPeakFollowTheVelocity) {
    // The level of the first 100 ms at C4 per doubling of velocity: always
    // rising, at a rate that changes by less than a factor 1.6 from one step
    // to the next, and 15-26 dB from velocity 24 to 127.
    const int velocities[] = {16, 24, 32, 48, 64, 80, 96, 112, 127};
    std::vector<double> levels;
    for (int v : velocities) levels.push_back(strike("Concert", 60, v).early);
    std::vector<double> perDoubling;
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GT(levels[i], levels[i - 1]) << velocities[i];
        perDoubling.push_back((levels[i] - levels[i - 1]) / std::log2(double(velocities[i]) / velocities[i - 1]));
    }
    for (size_t i = 1; i < perDoubling.size(); ++i) {
        EXPECT_LT(perDoubling[i], 1.6 * perDoubling[i - 1]) << velocities[i + 1];
        EXPECT_GT(perDoubling[i], perDoubling[i - 1] / 1.6) << velocities[i + 1];
    }
    const double range = levels.back() - levels[1];
    EXPECT_GT(range, 15.0);
    EXPECT_LT(range, 26.0);
    // Whatever sound the preset gives, a fortissimo C4 peaks at least 10 dB
    // over a soft one: the loudest instant is the tone, not a noise. (A
    // harpsichord's quill plucks alike at every velocity: its own test
    // holds its peaks within 3 dB instead.)
    for (const std::string& preset : rig().presetNames()) {
        if (rig().instrumentOf(preset) == "harpsichord") continue;
        const double rise = strike(preset, 60, 127).peakDb - strike(preset, 60, 30).peakDb;
        std::printf("%s: C4 peak v127 over v30 %.1f dB\n", preset.c_str(), rise);
        EXPECT_GE(rise, 10.0) << preset;
    }
}

TEST_F(GrandAsHeard, BrightIsBrighterAndMellowDarkerThanConcertAtEveryVelocity) {
    for (int key : {60, 72})
        for (int v : kVelocities) {
            const double concert = strike("Concert", key, v).attackCentroid;
            EXPECT_GT(strike("Bright", key, v).attackCentroid, concert) << key << " v" << v;
            EXPECT_LT(strike("Mellow", key, v).attackCentroid, concert) << key << " v" << v;
        }
}

// The attack sounds alone (the engine with and without the grand's
// recordings, Concert's values): low, under the tone, and rising with the
// blow about as fast as the tone does.
TEST(GrandAttackSounds, AreLowAndFollowTheBlow) {
    test::AttackSoundsRig rig("Concert");
    ASSERT_TRUE(rig.built());
    const double doublings = std::log2(127.0 / 32.0);
    for (int key : kKeys) {
        std::vector<test::AttackSoundFigures> f;
        for (int v : kVelocities) f.push_back(rig.measure(key, v));
        for (size_t i = 0; i < f.size(); ++i) {
            const int v = kVelocities[i];
            EXPECT_LT(f[i].trebleOverBass, 0.0) << "key " << key << " v" << v;
            EXPECT_LT(f[i].level, f[i].tone) << "key " << key << " v" << v;
            if (i > 0) EXPECT_GT(f[i].level, f[i - 1].level) << "key " << key << " v" << v;
        }
        // From p to ff, per doubling of velocity: within a factor 2 of the
        // tone's rise (the same hammer speed drives both).
        const double knock = (f.back().level - f.front().level) / doublings;
        const double tone = (f.back().tone - f.front().tone) / doublings;
        std::printf("key %d: attack sounds %.1f dB, tone %.1f dB per doubling\n", key, knock, tone);
        EXPECT_LT(knock, 2.0 * tone) << "key " << key;
        EXPECT_GT(knock, 0.5 * tone) << "key " << key;
    }
}

}  // namespace
}  // namespace qndl
