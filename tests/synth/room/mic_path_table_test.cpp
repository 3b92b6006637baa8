// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/room/mic_path_table.h"

#include "model/piano_model.h"
#include "params/records/user_values.h"
#include "synth/room/mic_ray_model.h"
#include "synth/room/reverb_optimiser.h"
#include "tests/support/synthetic_instrument.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// The synthetic instrument with a second board and evaluation frequencies,
// in a given output mode.
struct Fixture {
    // Board 0 is copied to the other boards before board 1 is changed, so the boards differ in one
    // value. setMode ends with a refresh; a test that edits the data afterwards must refresh again
    // before it builds.
    explicit Fixture(int mode, int boards = 2) {
        piano.data.referenceFrequencies = {200.0f, 400.0f, 800.0f, 1600.0f, 3200.0f};
        piano.data.subModels.resize(static_cast<size_t>(boards), piano.data.subModels[0]);
        if (boards > 1) piano.data.subModels[1].scalar4 = 0.4f;  // its key line further back
        setMode(mode);
    }
    void setMode(int mode) {
        UserValues& u = piano.param.userValues();
        u.outputMode = mode;
        // All three microphones are on in every mode. They decide the output count only in mode 3,
        // which gives three outputs; modes 1, 2 and 4 still give 2, 1 and 2.
        for (int m = 0; m < 3; ++m) u.mics[static_cast<size_t>(m)].enabled = 1;
        piano.refresh();
    }
    // The build takes the whole model, although the table is a part of it, because the level gains
    // depend on the keys and sends of the model's notes.
    void build() { table.build(piano.param, model); }

    test::SyntheticInstrument piano;
    PianoModel model;
    MicPathTable& table = model.micPaths;
};

// The least of all four kinds of delay over every output of one board. The start value of 1e30
// lets empty lists drop out, so a board without paths returns 1e30 and not 0.
float smallest(const MicPathConfig& c) {
    float m = 1e30f;
    for (const MicPath& p : c.paths) {
        m = std::min({m, p.refDelay, p.earliestDelay});
        for (float d : p.keyDelays) m = std::min(m, d);
        for (float d : p.pathDelays) m = std::min(m, d);
    }
    return m;
}

// Takes the listener positions away and gives board 0 usable stored paths, the two conditions for
// leaving the source groups. The caller has to refresh afterwards.
void useStoredPaths(InstrumentData& d) {
    d.stereoPositions = {};
    d.monoPosition.clear();
    InstrumentSubModel& b = d.subModels[0];
    // All four lists have three entries. A single list of another length makes the stored paths
    // unusable as a whole.
    b.vector3 = {0.010f, 0.020f, 0.030f};
    b.vector4 = {0.015f, 0.025f, 0.035f};
    b.vector5 = {0.3f, 0.2f, 0.1f};
    b.vector6 = {0.5f, 0.4f, 0.3f};
}

TEST(MicPathTable, StoredPathsInStereo) {
    Fixture f(1);
    useStoredPaths(f.piano.data);
    f.piano.refresh();
    EXPECT_FALSE(usesSourceGroups(f.piano.param));
    f.build();
    // Stored paths give one config, although the fixture has two boards; with source groups there
    // is one per board.
    ASSERT_EQ(f.table.configs.size(), 1u);
    ASSERT_EQ(f.table.outputCount, 2);
    const MicPath& a = f.table.configs[0].paths[0];
    const MicPath& b = f.table.configs[0].paths[1];
    // Each pair of delays has its zero at a different output: output 0 is 0.3 ms late in refDelay,
    // output 1 is 0.2 ms late in earliestDelay.
    EXPECT_FLOAT_EQ(a.refDelay, 0.0003f);
    EXPECT_EQ(a.earliestDelay, 0.0f);
    EXPECT_EQ(b.refDelay, 0.0f);
    EXPECT_FLOAT_EQ(b.earliestDelay, 0.0002f);
    // No optimisation or alignment: the stored delays as they are.
    EXPECT_EQ(a.pathDelays, f.piano.data.subModels[0].vector3);
    EXPECT_EQ(b.pathDelays, f.piano.data.subModels[0].vector4);
    // The stored gains are positive and the table alternates their signs, starting with minus:
    // 0.5, 0.4, 0.3 become -0.5, 0.4, -0.3.
    EXPECT_EQ(a.pathGains, (std::vector<float>{-0.5f, 0.4f, -0.3f}));
    EXPECT_EQ(a.roomFactor, 1.0f);
    EXPECT_EQ(f.table.configs[0].optimizer->searchCount(), 0u);
    // Key delays interpolate the instrument's tables over its key list.
    const InstrumentExtras& e = f.piano.data.instrumentExtras;
    ASSERT_EQ(a.keyDelays.size(), 128u);
    // Beyond the ends of the key list the end value is held, not extrapolated: key 0 reads the
    // same as key 21.
    EXPECT_FLOAT_EQ(a.keyDelays[21], e.micPathFirst[0]);
    EXPECT_FLOAT_EQ(a.keyDelays[0], e.micPathFirst[0]);
    EXPECT_FLOAT_EQ(a.keyDelays[127], e.micPathFirst[1]);
    EXPECT_FLOAT_EQ(b.keyDelays[108], e.micPathSecond[1]);
    EXPECT_EQ(f.table.reverbFactors(), (std::vector<float>{1.0f, 1.0f}));
}

TEST(MicPathTable, NeitherPositionsNorUsableStoredPathsUseTheFallbackListener) {
    struct Case {
        const char* what;
        void (*spoil)(InstrumentSubModel&);
    };
    const Case cases[] = {
        {"no stored paths", [](InstrumentSubModel& b) { b.vector3.clear(); }},
        {"gains of another length", [](InstrumentSubModel& b) { b.vector6.pop_back(); }},
        {"a gain of 10000", [](InstrumentSubModel& b) { b.vector6[1] = 10000.0f; }},
        {"a delay that is not a number", [](InstrumentSubModel& b) { b.vector4[0] = std::nanf(""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(1, 1);
        useStoredPaths(f.piano.data);
        // The spoiling has to come between the stored paths and the refresh, so that each case
        // differs from a usable set in one respect.
        c.spoil(f.piano.data.subModels[0]);
        f.piano.refresh();
        EXPECT_TRUE(usesSourceGroups(f.piano.param));
        f.build();
        ASSERT_EQ(f.table.configs.size(), 1u);
        // The expected distance is the straight line from the board's vector1 to the position
        // reported for output 0, worked out here independently of the table.
        const std::vector<float> listener = outputPosition(f.piano.param, 0);
        const std::vector<float>& ref = f.piano.data.subModels[0].vector1;
        const float d = std::sqrt((listener[0] - ref[0]) * (listener[0] - ref[0]) +
                                  (listener[1] - ref[1]) * (listener[1] - ref[1]) +
                                  (listener[2] - ref[2]) * (listener[2] - ref[2]));
        EXPECT_NEAR(f.table.configs[0].paths[0].refDistance, d, 1e-5f);
        EXPECT_EQ(f.table.configs[0].paths[0].directGain, 1.0f);
    }
}

TEST(MicPathTable, SourceGroupsAreAlignedToZero) {
    struct Case {
        const char* what;
        int mode;
        size_t outputs;
    };
    for (const Case& c :
         {Case{"stereo positions", 1, 2}, Case{"mono position", 2, 1}, Case{"microphones", 3, 3}, Case{"head", 4, 2}}) {
        SCOPED_TRACE(c.what);
        Fixture f(c.mode);
        EXPECT_TRUE(usesSourceGroups(f.piano.param));
        f.build();
        ASSERT_EQ(f.table.configs.size(), 2u);  // one per board
        for (const MicPathConfig& config : f.table.configs) {
            ASSERT_EQ(config.paths.size(), c.outputs);
            // Alignment is per board: in each config the earliest delay of any kind is exactly 0
            // and none is negative.
            EXPECT_EQ(smallest(config), 0.0f);
            for (const MicPath& p : config.paths) {
                EXPECT_EQ(p.keyDelays.size(), 128u);
                EXPECT_TRUE(std::is_sorted(p.pathDelays.begin(), p.pathDelays.end()));
                EXPECT_EQ(p.pathGains.size(), p.pathDelays.size());
                EXPECT_GT(p.roomFactor, 0.0f);
            }
        }
        EXPECT_EQ(f.table.configs[1].subModelIndex, 1);
    }
}

TEST(MicPathTable, DelayCompensationPutsTheKeyAtTheSameDelayEverywhere) {
    // The run with compensation off must find unequal delays; without it, equality could come from
    // the geometry and prove nothing about the setting.
    for (int compensation : {0, 1}) {
        Fixture f(3);
        f.piano.param.userValues().micDelayCompensation = compensation;
        f.piano.data.subModels[0].scalar6 = 60.7f;  // truncated to key 60
        f.piano.refresh();
        f.build();
        const std::vector<MicPath>& p = f.table.configs[0].paths;
        const bool equal = p[0].keyDelays[60] == p[1].keyDelays[60] && p[1].keyDelays[60] == p[2].keyDelays[60];
        EXPECT_EQ(equal, compensation == 1);
    }
    // A key from a file outside the table reads its nearest end.
    Fixture f(3);
    f.piano.param.userValues().micDelayCompensation = 1;
    // The value still fits a 32-bit int, so the truncation is well defined and the limit to key
    // 127 is what gets tested.
    f.piano.data.subModels[0].scalar6 = 1.0e9f;
    f.piano.refresh();
    f.build();
    const std::vector<MicPath>& p = f.table.configs[0].paths;
    EXPECT_EQ(p[0].keyDelays[127], p[1].keyDelays[127]);
}

TEST(MicPathTable, OptimisersPersistWhileTheirBoardsStay) {
    Fixture f(1);
    f.build();
    ASSERT_EQ(f.table.configs.size(), 2u);
    const ReverbOptimizer* first = f.table.configs[0].optimizer.get();
    EXPECT_EQ(first->searchCount(), 1u);
    f.build();  // unchanged: the cached optimisation
    // The address shows that the optimiser object survived the rebuild, the count that it did not
    // search again.
    EXPECT_EQ(f.table.configs[0].optimizer.get(), first);
    EXPECT_EQ(first->searchCount(), 1u);
    const std::vector<float> delays = f.table.configs[0].paths[0].pathDelays;

    // Removing board 1 must not disturb board 0: same optimiser, no new search and exactly the
    // same delays.
    f.piano.data.subModels.resize(1);
    f.piano.refresh();
    f.build();
    ASSERT_EQ(f.table.configs.size(), 1u);
    EXPECT_EQ(f.table.configs[0].optimizer.get(), first);
    EXPECT_EQ(first->searchCount(), 1u);
    EXPECT_EQ(f.table.configs[0].paths[0].pathDelays, delays);

    f.piano.data.subModels.resize(2, f.piano.data.subModels[0]);
    f.piano.refresh();
    f.build();
    EXPECT_EQ(f.table.configs[1].optimizer->searchCount(), 1u);  // a fresh one
}

TEST(MicPathTable, LevelNormalisationFollowsTheSendsOfTheNotesInRange) {
    Fixture f(1);
    f.model.notes.resize(3);
    f.model.notes[0].key = 50;
    f.model.notes[0].outputSendWeights = {0.5f, 0.3f};
    f.model.notes[1].key = 60;
    f.model.notes[1].outputSendWeights = {0.2f, 0.2f};
    f.model.notes[2].key = 100;  // above the set's note range
    // Large on purpose: if this note counted, the mean send sum would be (0.8 + 0.4 + 18) / 3 =
    // 6.4 instead of 0.6.
    f.model.notes[2].outputSendWeights = {9.0f, 9.0f};
    f.build();
    const float e = 0.6f;  // mean of 0.8 and 0.4
    EXPECT_FLOAT_EQ(f.table.meanExcitation, e / 2.0f);
    for (size_t j = 0; j < 2; ++j) {
        float s = 0.0f;
        for (const MicPathConfig& c : f.table.configs) {
            float sq = 0.0f;
            for (float g : c.paths[j].pathGains) sq += g * g;
            // The root is taken per board before adding, so s / 2 is the mean over the two boards.
            // If that mean were 1, the gain would be 1 / sqrt(1 + 0.36), about 0.857.
            s += std::sqrt(sq);
        }
        EXPECT_NEAR(f.table.levelGains[j], 1.0f / std::sqrt(1.0f + e * e * (s / 2) * (s / 2)), 1e-5f);
        EXPECT_LT(f.table.levelGains[j], 1.0f);
    }
    // With no note in range there is nothing to average: the excitation is 0 and the gains stay at
    // 1, with no division by a zero count.
    for (NoteModel& n : f.model.notes) n.key = 100;
    f.build();
    EXPECT_EQ(f.table.levelGains, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(f.table.meanExcitation, 0.0f);
}

TEST(MicPathTable, ReadersOfTheTable) {
    Fixture f(1);
    f.build();
    const MicPathTable& t = f.table;
    EXPECT_FLOAT_EQ(t.meanMicDistance(),
                    0.5f * (t.configs[0].paths[0].refDistance + t.configs[0].paths[1].refDistance));
    std::vector<float> d;
    // Keys are limited to 0 to 127, and with two boards the delays come from the second one. The
    // readers refill d on each call, one entry per output.
    t.keyDelays(200, d);
    EXPECT_EQ(d, (std::vector<float>{t.configs[1].paths[0].keyDelays[127], t.configs[1].paths[1].keyDelays[127]}));
    t.keyDelays(-3, d);
    EXPECT_EQ(d[0], t.configs[1].paths[0].keyDelays[0]);
    // Averaged over the boards for each output, while earliestDelays reads the one board it is
    // given and reverbFactors matches the first.
    t.meanRefDelays(d);
    EXPECT_FLOAT_EQ(d[1], 0.5f * (t.configs[0].paths[1].refDelay + t.configs[1].paths[1].refDelay));
    t.earliestDelays(1, d);
    EXPECT_EQ(d[0], t.configs[1].paths[0].earliestDelay);
    EXPECT_EQ(t.reverbFactors()[1], t.configs[0].paths[1].roomFactor);

    Fixture mono(2);
    mono.build();
    EXPECT_EQ(mono.table.meanMicDistance(), mono.table.configs[0].paths[0].refDistance);
    MicPathTable empty;
    EXPECT_EQ(empty.meanMicDistance(), 0.0f);
}

TEST(MicPathTable, ABoardThatReachesNoOutputIsSilentThere) {
    test::NoticeCapture notices;
    Fixture f(1);
    f.piano.data.subModels[1].integer2 = 0;  // no grid
    f.piano.refresh();
    f.build();
    std::vector<float> gains;
    f.table.directGains(1, gains);
    // The unreachable board keeps its config and its entry per output, so indices stay valid; its
    // direct gain is 0 and its path list empty.
    EXPECT_EQ(gains, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_TRUE(f.table.configs[1].paths[0].pathDelays.empty());
    f.table.directGains(0, gains);
    EXPECT_EQ(gains, (std::vector<float>{1.0f, 1.0f}));
    // The silent board still takes part in the level normalisation, where its empty path lists
    // must not lead to an infinite or NaN gain.
    for (float g : f.table.levelGains) EXPECT_TRUE(std::isfinite(g));
}

}  // namespace
}  // namespace qndl
