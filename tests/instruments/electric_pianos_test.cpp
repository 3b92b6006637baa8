// SPDX-License-Identifier: GPL-3.0-or-later
// The tine piano and the reed piano measured as a player hears them:
// their presets through the plug-in's processor with the shipped store
// (rig/player_rig.h), on the line out. A nearly sinusoidal vibrator under
// a pickup: its second harmonic grows as the pickup comes closer and the
// blow harder, its second mode rings off the harmonics for a fraction of
// a second, the notes ring 4-10 s (tine) or 2-6 s (reed) in the middle,
// the stereo tremolo pans, the line out sounds at once, the presets do
// what their names say; every key at every velocity finite. The tine's
// Pickup Symmetry takes its fundamental away.
#include "tests/instruments/rig/electric_measure.h"
#include "tests/instruments/rig/heard_instrument.h"
#include "tests/instruments/rig/instrument_rig.h"
#include "tests/instruments/rig/note_measure.h"
#include "tests/instruments/rig/player_measure.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/reed/reed_instrument.h"
#include "tools/instrument_builder/tine/tine_instrument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qndl {
namespace {

using test::PlayerRig;

// What a preset's name promises against the instrument's first preset.
enum class Promise { kBell, kBark, kMellow };

struct PresetPromise {
    const char* preset;
    Promise promise;
};

struct ElectricPiano {
    const char* recipe;
    const char* first;  // the dry line-out preset
    const char* tremolo;
    int lowest, highest;
    std::vector<int> middleKeys;
    double t60Low, t60High;  // our design targets for the middle register, s
    std::vector<PresetPromise> presets;
};

const ElectricPiano kTine = {"tine",
                             "Tine Piano",
                             "Tine stereo tremolo",
                             instruments::tine::kLowestKey,
                             instruments::tine::kHighestKey,
                             {55, 60, 67},
                             4.0,
                             10.0,
                             {{"Tine bell", Promise::kBell}, {"Tine bark", Promise::kBark}}};
const ElectricPiano kReed = {"reed",
                             "Reed Piano",
                             "Reed tremolo",
                             instruments::reed::kLowestKey,
                             instruments::reed::kHighestKey,
                             {55, 60, 67},
                             2.0,
                             6.0,
                             {{"Reed bark", Promise::kBark}, {"Reed mellow", Promise::kMellow}}};

void PrintTo(const ElectricPiano& e, std::ostream* os) { *os << e.recipe; }

class ElectricPianoAsHeard : public ::testing::TestWithParam<ElectricPiano> {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<PlayerRig>(); }
    static void TearDownTestSuite() { rig_.reset(); }
    static std::unique_ptr<PlayerRig> rig_;
};

std::unique_ptr<PlayerRig> ElectricPianoAsHeard::rig_;

// The pickup's quadratic term: the second harmonic over the first rises
// as the blow gets harder (velocity 40, 80, 120) and, from the engine
// with the preset's pickup moved (a host program carries only the
// preset's own values), as the pickup comes closer (Pickup Distance 2, 1,
// 0.5); in the tenor and the middle.
TEST_P(ElectricPianoAsHeard, ItsSecondHarmonicGrowsWithACloserPickupAndAHarderBlow) {
    const ElectricPiano& e = GetParam();
    for (int key : {48, 60}) {
        double previous = -1e9;
        for (int velocity : {40, 80, 120}) {
            const double h = test::harmonicTwoOverOneDb(*rig_, e.first, key, velocity);
            std::printf("%s key %d v%d: H2/H1 %.1f dB\n", e.recipe, key, velocity, h);
            EXPECT_GT(h, previous + 0.5) << key << " v" << velocity;
            previous = h;
        }
        previous = -1e9;
        for (float distance : {2.0f, 1.0f, 0.5f}) {
            const double h = test::modelHarmonicTwoOverOneDb(
                e.recipe, e.first, key, 80, [distance](UserValues& v) { v.pickupDistance = distance; });
            std::printf("%s key %d v80 Pickup Distance %.1f: H2/H1 %.1f dB\n", e.recipe, key, distance, h);
            EXPECT_GT(h, previous + 1.0) << key << " distance " << distance;
            previous = h;
        }
    }
}

// The vibrator's second mode, off the harmonics above 6.27 f0, down 40 dB
// within 50-200 ms of the onset.
TEST_P(ElectricPianoAsHeard, ItsBellRingsOffTheHarmonicsAndDiesQuickly) {
    const ElectricPiano& e = GetParam();
    for (int key : {48, 60, 72}) {
        const test::BellFigures b = test::measureBell(*rig_, e.first, key, 100);
        std::printf("%s key %d: bell at %.2f f0, %.1f dB over the harmonics near it, 40 dB down in %.0f ms\n",
                    e.recipe, key, b.ratio, b.overNeighboursDb, 1000.0 * b.fortyDbSeconds);
        EXPECT_GT(b.ratio, 6.27) << key;
        EXPECT_GT(b.offHarmonic, 0.1) << key;
        EXPECT_GE(b.fortyDbSeconds, 0.05) << key;
        EXPECT_LE(b.fortyDbSeconds, 0.2) << key;
    }
}

// Our design targets for partial 1 in the middle register.
TEST_P(ElectricPianoAsHeard, ItsMiddleNotesRingAsDesigned) {
    const ElectricPiano& e = GetParam();
    for (int key : e.middleKeys) {
        const double t60 = test::heldPartialT60(*rig_, e.first, key);
        std::printf("%s key %d: T60 of partial 1 %.2f s\n", e.recipe, key, t60);
        EXPECT_GE(t60, e.t60Low) << key;
        EXPECT_LE(t60, e.t60High) << key;
    }
}

// The tremolo preset pans: the two channels' envelopes move against each
// other.
TEST_P(ElectricPianoAsHeard, ItsTremoloIsInAntiphase) {
    const ElectricPiano& e = GetParam();
    const double c = test::tremoloChannelCorrelation(*rig_, e.tremolo, 60);
    std::printf("%s C4: correlation of the channels' envelopes %.2f\n", e.tremolo, c);
    EXPECT_LT(c, -0.8);
}

// The line out has no path through the air: the note sounds within 1 ms
// of its note-on, past the engine's own internal block (64 frames at its
// 48 kHz: every output of every instrument starts one block late).
TEST_P(ElectricPianoAsHeard, ItsLineOutSoundsAtOnce) {
    const ElectricPiano& e = GetParam();
    constexpr double kEngineBlock = 64.0 / 48000.0;
    for (int key : {e.lowest, 60, e.highest}) {
        const test::PlayerTake t = rig_->playNote(e.first, key, 80, 0.2, 0.0);
        ASSERT_TRUE(t.rendered) << t.error;
        const double first = static_cast<double>(t.onset) / t.rate;
        std::printf("%s key %d: first sound %.2f ms after note-on\n", e.recipe, key, 1000.0 * first);
        EXPECT_LE(first - kEngineBlock, 0.001) << key;
    }
}

// From the engine (microphones are the preset's own values, not a host
// program's): with "Room mic" (Output Mode 3, two microphones a metre in
// front of the speaker at its height) the board is the amplifier's
// speaker in the room; the note plays finite and audible, within 25 dB of
// the line out.
TEST_P(ElectricPianoAsHeard, ItsRoomMicHearsTheAmplifier) {
    const ElectricPiano& e = GetParam();
    std::vector<double> levels;
    for (int mode : {1, 3}) {
        UserValues v;
        ASSERT_TRUE(test::builtInPreset(e.first, v, e.recipe));
        v.outputMode = mode;
        for (unsigned m = 0; m < 2; ++m) {
            v.mics[m].enabled = 1;
            v.mics[m].position = {0.2f + 0.4f * static_cast<float>(m), -1.0f, 0.5f};
        }
        test::RigSetup setup;
        setup.instrument = e.recipe;
        setup.preset = &v;
        test::InstrumentRig rig(setup);
        ASSERT_TRUE(rig.built());
        const test::NoteTake t = rig.play(60, 80, 0.5, 0.0);
        EXPECT_TRUE(t.allNormal) << "Output Mode " << mode;
        levels.push_back(test::rmsDb(t.left, 0, t.left.size()));
    }
    std::printf("%s C4: line out %.1f dB, room mic %.1f dB\n", e.recipe, levels[0], levels[1]);
    EXPECT_GT(levels[1], levels[0] - 25.0);
}

// A harder blow brightens the first 50 ms.
TEST_P(ElectricPianoAsHeard, AHarderBlowIsBrighter) {
    const ElectricPiano& e = GetParam();
    for (int key : {36, 48, 60, 72, 84}) EXPECT_GE(test::hardOverSoftCentroid(*rig_, e.first, key), 1.1) << key;
}

// The presets against the first one: a stronger bell over the
// fundamental at a firm blow, a stronger second harmonic at a hard one, a
// darker attack at a medium one.
TEST_P(ElectricPianoAsHeard, ItsPresetsLiveUpToTheirNames) {
    const ElectricPiano& e = GetParam();
    for (const PresetPromise& p : e.presets) {
        double mine = 0.0, first = 0.0;
        switch (p.promise) {
        case Promise::kBell:
            mine = test::measureBell(*rig_, p.preset, 60, 100).overFundamentalDb;
            first = test::measureBell(*rig_, e.first, 60, 100).overFundamentalDb;
            EXPECT_GT(mine, first + 3.0) << p.preset;
            break;
        case Promise::kBark:
            mine = test::harmonicTwoOverOneDb(*rig_, p.preset, 48, 120);
            first = test::harmonicTwoOverOneDb(*rig_, e.first, 48, 120);
            EXPECT_GT(mine, first + 3.0) << p.preset;
            break;
        case Promise::kMellow:
            mine = test::measureStrike(*rig_, p.preset, 60, 80).attackCentroid;
            first = test::measureStrike(*rig_, e.first, 60, 80).attackCentroid;
            EXPECT_LT(mine, 0.85 * first) << p.preset;
            break;
        }
        std::printf("%s: %.1f against %.1f (%s)\n", p.preset, mine, first, e.first);
    }
}

// Every key struck in turn at the softest, a middle and the hardest
// velocity: every sample finite, the passage under -1 dBFS, audible from
// velocity 64 up.
TEST_P(ElectricPianoAsHeard, EveryKeyAtEveryVelocityPlaysFinite) {
    const ElectricPiano& e = GetParam();
    for (int velocity : {1, 64, 127}) {
        const test::EveryKeyFigures f = test::playEveryKey(*rig_, e.first, e.lowest, e.highest, velocity);
        ASSERT_TRUE(f.rendered);
        std::printf("%s v%d: every key, peak %.1f dBFS\n", e.recipe, velocity, f.peakDb);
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
TEST_P(ElectricPianoAsHeard, ItsDecayFallsSmoothlyAlongTheKeyboard) {
    const ElectricPiano& e = GetParam();
    test::RigSetup setup;
    setup.instrument = e.recipe;
    test::InstrumentRig rig(setup);
    ASSERT_TRUE(rig.built());
    const std::vector<double> t60 = test::partialT60ByKey(rig, 80, 0.3, 1.2);
    ASSERT_EQ(t60.size(), static_cast<size_t>(e.highest - e.lowest + 1));
    for (size_t i = 1; i < t60.size(); ++i) {
        EXPECT_LE(t60[i], t60[i - 1] * 1.02) << "key " << e.lowest + static_cast<int>(i);
        EXPECT_GE(t60[i], 0.85 * t60[i - 1]) << "key " << e.lowest + static_cast<int>(i);
    }
    for (size_t i = 0; i < t60.size(); i += 12)
        std::printf("%s key %zu: T60 of partial 1 %.2f s\n", e.recipe, e.lowest + i, t60[i]);
}

// From the model alone: the damper's thump at key-up is heard, not a
// click: the largest sample step in the 5 ms after the release stays
// within twice that of the 20 ms before it.
TEST_P(ElectricPianoAsHeard, ItsKeyReleaseThumpsWithoutAClick) {
    const ElectricPiano& e = GetParam();
    test::RigSetup setup;
    setup.instrument = e.recipe;
    test::InstrumentRig rig(setup);
    ASSERT_TRUE(rig.built());
    const auto at = [](double seconds) { return static_cast<size_t>(seconds * test::InstrumentRig::kRate); };
    for (int key : {e.lowest, 60, 84, e.highest}) {
        const test::NoteTake t = rig.play(key, 100, 0.4, 0.2);
        const double ratio = test::largestStep(t.left, t.releaseAt, t.releaseAt + at(0.005)) /
                             test::largestStep(t.left, t.releaseAt - at(0.02), t.releaseAt);
        std::printf("%s key %d: largest step after the release over before %.2f\n", e.recipe, key, ratio);
        EXPECT_LT(ratio, 2.0) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Electric, ElectricPianoAsHeard, ::testing::Values(kTine, kReed),
                         [](const ::testing::TestParamInfo<ElectricPiano>& info) {
                             return std::string(info.param.recipe);
                         });

// The tine and its tone bar under a pickup on its axis: the fundamental
// fades against the second harmonic as Pickup Symmetry goes from 0 to 1
// (from the engine, as above): step by step with the pickup far off
// (Pickup Distance 2, where its gain stays nearly straight), and from end
// to end at the preset's distance, where the bent gain adds its own
// second harmonic on the way.
TEST(TineAsHeard, PickupSymmetryTakesTheFundamentalAway) {
    const auto oneOverTwo = [](float symmetry, float distance) {
        const double h = -test::modelHarmonicTwoOverOneDb("tine", kTine.first, 60, 80, [=](UserValues& v) {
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

}  // namespace
}  // namespace qndl
