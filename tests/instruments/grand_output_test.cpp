// SPDX-License-Identifier: GPL-3.0-or-later
// The concert grand's output chain measured on held notes: what the paths
// from the soundboard to the player's listening position (direct, lid and
// floor reflections) do to the balance of the partials, against the same
// notes heard along a single direct path, and how a held note follows the
// Lid Position.
#include "tests/instruments/rig/note_measure.h"
#include "tests/instruments/rig/instrument_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace qndl {
namespace {

using test::InstrumentRig;
using test::RigSetup;

constexpr double kRate = InstrumentRig::kRate;
constexpr int kVelocity = 80;

size_t at(double seconds) { return static_cast<size_t>(seconds * kRate); }

// The levels (dB) of partials 1..count of a held key over 0.4-1.4 s.
std::vector<double> partialLevels(InstrumentRig& rig, int key, int count) {
    const test::NoteTake take = rig.play(key, kVelocity, 1.5, 0.0);
    const ModeMatrix& f = rig.note(key)->modes.frequencies;
    std::vector<double> levels;
    for (int p = 0; p < count && p < f.columns; ++p)
        levels.push_back(test::partialLevelDb(take.left, at(0.4), at(1.4), kRate, f.at(0, p)));
    return levels;
}

RigSetup dryStrings() {
    RigSetup setup;
    setup.resonance = false;
    return setup;
}

// The board heard along one path: a single radiating cell, no reflection.
void singleDirectPath(InstrumentData& d) {
    InstrumentSubModel& board = d.subModels[0];
    board.vector7.assign(board.vector7.size(), 0.0f);
    board.vector7[0] = 1.0f;
    board.curve5.setConstantVector({1.0f, 0.0f, 0.0f});
}

// At the player's position the paths colour a held note smoothly: partials
// 2-6 keep their level against the fundamental within a few dB of the
// strings' own balance (a resonant lid echo or a lid reflection as strong as
// the direct sound cut notches of 10-15 dB into 200-1500 Hz).
TEST(GrandOutput, ListeningPositionKeepsThePartialBalanceOfAHeldNote) {
    InstrumentRig grand(dryStrings());
    InstrumentRig direct(dryStrings(), singleDirectPath);
    ASSERT_TRUE(grand.built() && direct.built());
    for (int key : {48, 60, 72}) {
        const std::vector<double> heard = partialLevels(grand, key, 6);
        const std::vector<double> strings = partialLevels(direct, key, 6);
        ASSERT_EQ(heard.size(), 6u);
        for (size_t p = 1; p < heard.size(); ++p) {
            const double colour = (heard[p] - heard[0]) - (strings[p] - strings[0]);
            EXPECT_GT(colour, -6.0) << "key " << key << " partial " << p + 1;
            EXPECT_LT(colour, 8.0) << "key " << key << " partial " << p + 1;
        }
    }
}

// Lowering the lid from open to half-stick makes a held C4 smoothly a little
// quieter: no step of 0.05 moves its level by more than 1.5 dB or its
// centroid by more than 8 % (the lid reflection used to vanish at once when
// the player's ear rose above the lid's plane, a 6 dB jump).
TEST(GrandOutput, AHeldNoteFollowsTheLidPositionSmoothly) {
    UserValues concert;
    ASSERT_TRUE(test::builtInPreset("Concert", concert));
    std::vector<double> level, centroid;
    for (int step = 0; step <= 10; ++step) {
        UserValues values = concert;
        values.lidPosition = 0.5f + 0.05f * static_cast<float>(step);
        RigSetup setup = dryStrings();
        setup.preset = &values;
        InstrumentRig rig(setup);
        ASSERT_TRUE(rig.built());
        const test::NoteTake take = rig.play(60, kVelocity, 1.5, 0.0);
        level.push_back(test::rmsDb(take.left, at(0.5), at(1.4)));
        centroid.push_back(test::spectralCentroid(take.left, at(0.5), at(1.4), kRate));
    }
    for (size_t i = 1; i < level.size(); ++i) {
        const double lid = 0.5 + 0.05 * static_cast<double>(i);
        EXPECT_NEAR(level[i], level[i - 1], 1.5) << "lid " << lid;
        EXPECT_NEAR(centroid[i] / centroid[i - 1], 1.0, 0.08) << "lid " << lid;
    }
    EXPECT_LT(level.front(), level.back());
}

}  // namespace
}  // namespace qndl
