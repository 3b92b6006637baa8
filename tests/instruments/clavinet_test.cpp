// SPDX-License-Identifier: GPL-3.0-or-later
// The clavinet measured as a player hears it: its dry preset through the
// plug-in's processor with the shipped store (rig/player_rig.h), the
// pickups chosen as a user would with the two pickup switches. Out of
// phase the pickups thin the fundamental; one pickup alone loses the
// partials at its nodes; the yarn stops a released key at once; the
// tangent starts a note a few cents sharp; the line output speaks without
// delay; every key at every velocity stays finite. From the model alone:
// partial 1's decay falls smoothly along the keyboard.
#include "tests/instruments/rig/heard_instrument.h"
#include "tests/instruments/rig/instrument_rig.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/clavinet/clavinet_instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace qndl {
namespace {

using test::PlayerRig;
using test::PlayerTake;
namespace clav = instruments::clavinet;

constexpr const char* kClavinet = "Clavinet";
constexpr const char* kDry = "Clavinet dry";

// Partial n of a key as the design tunes it (Hz).
double partialHz(int key, int n) {
    const instruments::StringScale s = clav::clavinetDesign().scale.at(key);
    return n * s.frequency * std::sqrt(1.0 + s.inharmonicity * n * n);
}

test::PresetEdit pickups(float low, float high) {
    return [low, high](UserValues& v) {
        v.clavinetLowMic = low;
        v.clavinetHighMic = high;
    };
}

// The level of partial n over 0.05-0.45 s of a mezzo-forte note (dB).
double partialLevel(PlayerRig& rig, int key, int n, const test::PresetEdit& edit) {
    const PlayerTake t = rig.playNote(kDry, key, 80, 0.5, 0.0, edit);
    EXPECT_TRUE(t.rendered) << t.error;
    const std::vector<float> x = t.mono();
    return test::partialLevelDb(x, t.onset + t.frames(0.05), t.onset + t.frames(0.45), t.rate, partialHz(key, n));
}

class ClavinetAsHeard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<PlayerRig>(); }
    static void TearDownTestSuite() { rig_.reset(); }
    static std::unique_ptr<PlayerRig> rig_;
};

std::unique_ptr<PlayerRig> ClavinetAsHeard::rig_;

// Both pickups out of phase cancel most of the fundamental, which both
// hear nearly alike: the thin, nasal setting.
TEST_F(ClavinetAsHeard, OutOfPhasePickupsThinTheFundamental) {
    for (int key : {36, 60, 84}) {
        const double inPhase = partialLevel(*rig_, key, 1, pickups(1.0f, 1.0f));
        const double outOfPhase = partialLevel(*rig_, key, 1, pickups(1.0f, -1.0f));
        std::printf("key %d: partial 1 in phase %.1f dB, out of phase %.1f dB\n", key, inPhase, outOfPhase);
        EXPECT_LE(outOfPhase, inPhase - 6.0) << key;
    }
}

// One pickup alone hears nothing of a partial with a node over it: at C4
// the first sits at 0.2 of the string (partial 5 lost), the second at 1/7
// (partial 7 lost); their neighbours sound.
TEST_F(ClavinetAsHeard, OnePickupLosesThePartialsWithANodeOverIt) {
    const struct {
        float low, high;
        double position;
    } cases[] = {{1.0f, 0.0f, clav::firstPickupPosition(60)}, {0.0f, 1.0f, clav::secondPickupPosition(60)}};
    for (const auto& c : cases) {
        const int node = static_cast<int>(std::lround(1.0 / c.position));
        const double below = partialLevel(*rig_, 60, node - 1, pickups(c.low, c.high));
        const double at = partialLevel(*rig_, 60, node, pickups(c.low, c.high));
        const double above = partialLevel(*rig_, 60, node + 1, pickups(c.low, c.high));
        std::printf("C4, pickup at %.2f alone: partials %d, %d, %d at %.1f, %.1f, %.1f dB\n", c.position, node - 1,
                    node, node + 1, below, at, above);
        EXPECT_LE(at, std::min(below, above) - 10.0) << c.position;
    }
}

// At key-up the yarn damps the whole string: 40 dB down within 0.15 s,
// release partial and key noise included.
TEST_F(ClavinetAsHeard, AReleasedKeyFallsFortyDecibelsWithinAFewTenthsOfASecond) {
    for (int key : {36, 60, 84}) {
        const PlayerTake t = rig_->playNote(kDry, key, 80, 0.5, 0.3);
        ASSERT_TRUE(t.rendered) << t.error;
        const std::vector<float> x = t.mono();
        const size_t release = t.onset + t.frames(0.5);
        const double held = test::rmsDb(x, release - t.frames(0.02), release);
        const double after = test::rmsDb(x, release + t.frames(0.14), release + t.frames(0.16));
        std::printf("key %d: held %.1f dB, 0.15 s after key-up %.1f dB\n", key, held, after);
        EXPECT_LE(after, held - 40.0) << key;
    }
}

// The tangent pressed against the anvil stretches the string: the note
// starts sharp and settles, 2-15 cents above its held pitch over the
// first 10-60 ms.
TEST_F(ClavinetAsHeard, TheTangentStartsANoteSharp) {
    for (int key : {41, 60, 76}) {
        const PlayerTake t = rig_->playNote(kDry, key, 80, 1.1, 0.0);
        ASSERT_TRUE(t.rendered) << t.error;
        const std::vector<float> x = t.mono();
        const double guess = partialHz(key, 1);
        const double early = test::partialFrequency(x, t.onset + t.frames(0.01), t.onset + t.frames(0.06), t.rate, guess);
        const double held = test::partialFrequency(x, t.onset + t.frames(0.3), t.onset + t.frames(1.0), t.rate, guess);
        const double cents = 1200.0 * std::log2(early / held);
        std::printf("key %d: f0 over 10-60 ms %.3f Hz, over 0.3-1 s %.3f Hz: %.1f cents sharp\n", key, early, held,
                    cents);
        EXPECT_GE(cents, 2.0) << key;
        EXPECT_LE(cents, 15.0) << key;
    }
}

// A held note in the middle register rings 1-4 s (partial 1's T60 over
// 0.1-1.5 s: a clavinet's note has fallen into the noise by 3 s).
TEST_F(ClavinetAsHeard, AMiddleNoteRingsOneToFourSeconds) {
    for (int key : {55, 60, 65}) {
        const PlayerTake t = rig_->playNote(kDry, key, 80, 1.5, 0.0);
        ASSERT_TRUE(t.rendered) << t.error;
        const std::vector<float> x = t.mono();
        const std::vector<float> fromOnset(x.begin() + static_cast<std::ptrdiff_t>(t.onset), x.end());
        const double t60 = test::partialT60(fromOnset, t.rate, partialHz(key, 1), 0.1, 1.5);
        std::printf("key %d: T60 of partial 1 %.2f s\n", key, t60);
        EXPECT_GE(t60, 1.0) << key;
        EXPECT_LE(t60, 4.0) << key;
    }
}

// Through the line output, stereo and mono, the pickups reach the host
// without a room's path: the first sound within 1 ms of the note-on.
TEST_F(ClavinetAsHeard, TheLineOutSpeaksAtOnce) {
    for (int mode : {1, 2}) {
        const double noteOn = 0.1;
        const test::PresetEdit edit = [mode](UserValues& v) { v.outputMode = mode; };
        const PlayerTake t = rig_->play(kDry, {{noteOn, {0x90, 60, 100}}, {noteOn + 0.3, {0x80, 60, 64}}}, 0.5, edit);
        ASSERT_TRUE(t.rendered) << t.error;
        const double delayMs = (static_cast<double>(t.onset) - noteOn * t.rate) / t.rate * 1000.0;
        std::printf("Output Mode %d: first sound %.2f ms after the note-on\n", mode, delayMs);
        EXPECT_GE(delayMs, 0.0) << mode;
        EXPECT_LE(delayMs, 1.0) << mode;
    }
}

// The line output carries the pickups' one signal to both channels;
// "Room mic" hears the amplifier (the instrument's board) from two
// microphones in the room, each its own paths: the channels differ, the
// sound finite and about as loud.
TEST_F(ClavinetAsHeard, TheRoomMicHearsTheAmplifierFromTwoPlaces) {
    const std::vector<test::PlayerEvent> note = {{0.1, {0x90, 60, 100}}, {0.4, {0x80, 60, 64}}};
    const PlayerTake line = rig_->play(kDry, note, 0.6);
    const PlayerTake room = rig_->play(kDry, note, 0.6, [](UserValues& v) { v.outputMode = 3; });
    ASSERT_TRUE(line.rendered && room.rendered) << room.error;
    const auto channelDifferenceDb = [](const PlayerTake& t) {
        std::vector<float> d(t.left.size());
        for (size_t i = 0; i < d.size(); ++i) d[i] = t.left[i] - t.right[i];
        return test::rmsDb(d, 0, d.size()) - test::rmsDb(t.left, 0, t.left.size());
    };
    size_t notFinite = 0;
    for (size_t i = 0; i < room.left.size(); ++i) notFinite += !std::isfinite(room.left[i]) || !std::isfinite(room.right[i]);
    const double lineDb = 20.0 * std::log10(line.peak() + 1e-30), roomDb = 20.0 * std::log10(room.peak() + 1e-30);
    std::printf("C4: line out peak %.1f dBFS, channels differ by %.1f dB; room mic peak %.1f dBFS, by %.1f dB\n", lineDb,
                channelDifferenceDb(line), roomDb, channelDifferenceDb(room));
    EXPECT_EQ(notFinite, 0u);
    EXPECT_LT(channelDifferenceDb(line), -100.0);
    EXPECT_GT(channelDifferenceDb(room), -30.0);
    EXPECT_NEAR(roomDb, lineDb, 10.0);
}

// Every key F1-E6 struck in turn at the softest, a middle and the hardest
// velocity: every sample finite, the passage under -1 dBFS, audible from
// velocity 64 up.
TEST_F(ClavinetAsHeard, EveryKeyAtEveryVelocityPlaysFinite) {
    test::expectEveryKeyPlaysFinite(*rig_, kClavinet, clav::kLowestKey, clav::kHighestKey);
}

// Below F1 and above E6 there are no strings: those keys stay silent.
TEST_F(ClavinetAsHeard, KeysOutsideItsRangeAreSilent) {
    for (int key : {clav::kLowestKey - 1, clav::kHighestKey + 1, 21, 108}) {
        const PlayerTake t = rig_->playNote(kDry, key, 100, 0.2, 0.1);
        ASSERT_TRUE(t.rendered) << t.error;
        EXPECT_LT(t.peak(), 1e-6) << key;
    }
}

// One string a key and no unison to beat: partial 1's T60 (over 0.1-1.5
// s) falls key by key from F1 to E6 (never rising by more than the
// measure's jitter of 2-3 %), no key more than 15 % under its neighbour.
TEST(ClavinetModel, ItsDecayFallsSmoothlyKeyByKey) {
    test::RigSetup setup;
    setup.instrument = "clavinet";
    test::InstrumentRig rig(setup);
    ASSERT_TRUE(rig.built());
    const std::vector<double> t60 = test::partialT60ByKey(rig, 80, 0.1, 1.5);
    ASSERT_EQ(t60.size(), static_cast<size_t>(clav::kHighestKey - clav::kLowestKey + 1));
    std::printf("T60 of partial 1: F1 %.2f s, C4 %.2f s, E6 %.2f s\n", t60.front(), t60[60 - clav::kLowestKey],
                t60.back());
    for (size_t i = 1; i < t60.size(); ++i) {
        const int key = clav::kLowestKey + static_cast<int>(i);
        EXPECT_LE(t60[i], 1.03 * t60[i - 1]) << key;
        EXPECT_GE(t60[i], 0.85 * t60[i - 1]) << key;
    }
}

}  // namespace
}  // namespace qndl
