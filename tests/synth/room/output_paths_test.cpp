// SPDX-License-Identifier: GPL-3.0-or-later
// Where the engine sends a key's sound, read from the model's path table:
// with stored paths every key reaches each output after its own delay, at
// the first output's level gain; in source groups each board's direct
// sound reaches each output after the board's earliest path, at that
// output's level gain times the board's direct gain. Rendering allocates
// nothing.
#include "model/piano_model.h"
#include "params/records/user_values.h"
#include "synth/room/mic_path_table.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/engine_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qndl {
namespace {

constexpr float kRate = 44100.0f;
constexpr int kHostFrames = 64;
constexpr int kNote = 60;

struct PathCase {
    const char* name;
    int outputMode;             // 1 stored paths, 3 two microphones (source groups)
    float keyDelays[2];         // s, per output, the same for every key
    float earliestDelays[2];    // s, per output
    float levelGains[2];
    float directGains[2];
    int arrival[2];             // frames after the key's first block; -1: never heard
    float levelRatio;           // peak of output 1 over peak of output 0
};

class OutputPaths : public ::testing::TestWithParam<PathCase> {};

// The first frame of x above -120 dB; -1 when there is none.
int firstSound(const std::vector<float>& x) {
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > 1e-6f) return static_cast<int>(i);
    return -1;
}

float peak(const std::vector<float>& x) {
    float p = 0.0f;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

test::EngineRig::Options pathOptions(const PathCase& c) {
    test::EngineRig::Options options;
    options.rate = kRate;
    options.hostChannels = 2;
    options.outputMode = c.outputMode;
    return options;
}

// Two enabled microphones and the case's path table.
void setUpPaths(test::EngineRig& rig, const PathCase& c) {
    UserValues& user = rig.params.userValues();
    for (int m = 0; m < 2; ++m) user.mics[static_cast<size_t>(m)].enabled = 1;
    rig.params.buildOutputList();
    rig.params.updateCaches();
    PianoModel& model = rig.piano.spareModel();
    test::fillTestModel(model, kRate);
    MicPathTable& table = model.micPaths;
    table.outputCount = 2;
    table.configs.resize(1);
    table.configs[0].paths.resize(2);
    for (int j = 0; j < 2; ++j) {
        MicPath& p = table.configs[0].paths[static_cast<size_t>(j)];
        p.keyDelays.assign(128, c.keyDelays[j]);
        p.earliestDelay = c.earliestDelays[j];
        p.directGain = c.directGains[j];
    }
    table.levelGains = {c.levelGains[0], c.levelGains[1]};
    rig.piano.swapInSpareModel(rig.params, rig.samples);
    rig.piano.reset();
}

TEST_P(OutputPaths, TheKeyArrivesAfterItsPathsDelayAtItsGain) {
    const PathCase& c = GetParam();
    test::EngineRig rig(pathOptions(c));
    setUpPaths(rig, c);

    // The key's first block starts after one block of silence.
    ASSERT_TRUE(rig.note(kNote, 0.5f));
    std::vector<float> out[2];
    for (std::vector<float>& o : out) o.reserve(40 * kHostFrames);
    rig.host.resize(2, kHostFrames);
    test::AllocationCounter counter;
    for (int b = 0; b < 40; ++b) {
        const SampleChunk& host = rig.render(kHostFrames);
        for (int j = 0; j < 2; ++j) out[j].insert(out[j].end(), host.channel(j), host.channel(j) + kHostFrames);
    }
    EXPECT_EQ(counter.allocations(), 0) << c.name;
    for (int j = 0; j < 2; ++j) {
        const int heard = firstSound(out[j]);
        // The test voice starts at sin(0) = 0: its first sound is its second frame.
        EXPECT_EQ(heard, c.arrival[j] < 0 ? -1 : kHostFrames + c.arrival[j] + 1) << c.name << ", output " << j;
    }
    EXPECT_GT(peak(out[0]), 0.1f) << c.name;
    EXPECT_NEAR(peak(out[1]) / peak(out[0]), c.levelRatio, 0.01) << c.name;
}

// Voices that say their second output is silent leave it out of the keys'
// delays (a delay nothing feeds runs dry): the output keeps its bits, for
// host blocks shorter, equal to and longer than the engine's.
TEST_P(OutputPaths, LeavingOutSilentSecondOutputsKeepsTheOutputBits) {
    const PathCase& c = GetParam();
    for (const int frames : {16, 64, 200}) {
        std::vector<float> out[2];
        for (int pass = 0; pass < 2; ++pass) {
            test::EngineRig rig(pathOptions(c));
            setUpPaths(rig, c);
            test::TestVoice::reportSilentSecond = pass == 1;
            ASSERT_TRUE(rig.note(kNote, 0.5f));
            ASSERT_TRUE(rig.note(kNote + 7, 0.7f, 30));
            rig.host.resize(2, frames);
            for (int b = 0; b < 4000 / frames; ++b) {
                if (b == 1000 / frames) ASSERT_TRUE(rig.noteOff(kNote, 1.0f));
                const SampleChunk& host = rig.render(frames);
                for (int j = 0; j < 2; ++j) out[pass].insert(out[pass].end(), host.channel(j), host.channel(j) + frames);
            }
        }
        ASSERT_EQ(out[0].size(), out[1].size());
        EXPECT_EQ(std::memcmp(out[0].data(), out[1].data(), out[0].size() * sizeof(float)), 0)
            << c.name << ", host blocks of " << frames;
        EXPECT_GT(peak(out[0]), 0.1f) << c.name;
    }
}

// Delays in whole frames at 44.1 kHz: 0.001 s -> 45, 0.004 s -> 177,
// 0.002 s -> 89, 0.0005 s -> 23.
INSTANTIATE_TEST_SUITE_P(
    Engine, OutputPaths,
    ::testing::Values(
        PathCase{"StoredPathsDelayEachKey", 1, {0.001f, 0.004f}, {0.0f, 0.0f}, {0.5f, 0.8f}, {1.0f, 1.0f},
                 {45, 177}, 1.0f},
        PathCase{"SourceGroupsDelayEachBoard", 3, {0.0f, 0.0f}, {0.002f, 0.0005f}, {0.5f, 0.25f},
                 {1.0f, 1.0f}, {89, 23}, 0.5f},
        PathCase{"ABoardWithoutPathsIsNotHeard", 3, {0.0f, 0.0f}, {0.002f, 0.0005f},
                 {0.5f, 0.25f}, {1.0f, 0.0f}, {89, -1}, 0.0f}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qndl
