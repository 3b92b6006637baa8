// SPDX-License-Identifier: GPL-3.0-or-later
// The engine configuration measured through a running engine: output at
// the host rate for every ratio, the master volume's glide limits, the
// source-group rule, the stages a parameter set switches and the worker.
#include "synth/engine_stages.h"

#include "bas/cpu_info.h"
#include "bas/notices.h"
#include "params/records/instrument_data.h"
#include "tests/support/engine_rig.h"
#include "tests/support/signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

using test::EngineRig;

struct RateCase {
    float hostRate;
    int requestedRate;
    float engineRate;
};

class HostRateTest : public ::testing::TestWithParam<RateCase> {};

// A held A4 (a steady sine of the test voice) rendered in 256-frame host
// blocks: the host-rate output keeps its level and frequency, with no
// image and no frame dropped or repeated over the run.
TEST_P(HostRateTest, AHeldNoteReachesTheHostRateClean) {
    const RateCase c = GetParam();
    EngineRig::Options options;
    options.rate = c.hostRate;
    EngineRig rig(options);
    rig.params.engineSettings().requestedEngineRate = c.requestedRate;
    rig.params.buildOutputList();
    rig.params.updateCaches();
    test::fillTestModel(rig.piano.spareModel(), rig.params.engineSampleRate());
    rig.piano.swapInSpareModel(rig.params, rig.samples);
    ASSERT_FLOAT_EQ(rig.manager().engineRate(), c.engineRate);
    rig.note(69, 0.5f);
    std::vector<float> out;
    for (int b = 0; b < 400; ++b) {
        const SampleChunk& host = rig.render(256);
        out.insert(out.end(), host.channel(0), host.channel(0) + 256);
    }
    ASSERT_NE(rig.voiceOf(69), nullptr);
    const double amplitude = rig.voiceOf(69)->lastStart.velocity;  // the dithered velocity
    const std::vector<float> steady(out.begin() + 4096, out.end());
    const test::SineFit fit = test::fitSine(steady, 440.0, c.hostRate);
    EXPECT_NEAR(test::toDb(fit.amplitude / amplitude), 0.0, 0.1);
    EXPECT_LT(test::toDb(fit.residualRms / (fit.amplitude / std::sqrt(2.0))), -60.0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, HostRateTest,
                         ::testing::Values(RateCase{48000.0f, 48000, 48000.0f}, RateCase{48000.0f, 32000, 32000.0f},
                                           RateCase{48000.0f, 24000, 24000.0f}, RateCase{48000.0f, 44100, 48000.0f},
                                           RateCase{96000.0f, 32000, 32000.0f}));

TEST(EngineConfig, TheMasterVolumeGlidesAt60DbPerSecondForAtMostOneSecondAndJumpsWhileQuiet) {
    struct Case {
        bool sounding;
        float volumeDb;
        float glideSeconds;
    } cases[] = {{true, -30.0f, 0.5f}, {true, -90.0f, 1.0f}, {false, -30.0f, 0.0f}};
    for (const Case& c : cases) {
        EngineRig rig;
        if (c.sounding) {
            rig.note(69, 0.5f);
            rig.renderSeconds(0.05);
        }
        rig.params.userValues().volume = c.volumeDb;
        rig.apply();
        const float r = rig.manager().engineRate();
        EXPECT_NEAR(rig.manager().masterVolume().stepsLeft(), c.glideSeconds * r, 1.0) << c.volumeDb;
        EXPECT_NEAR(rig.manager().masterVolume().target(), std::pow(10.0f, c.volumeDb / 20.0f), 1e-6f);
    }
}

TEST(EngineConfig, SourceGroupsFollowTheOutputModeAndStopAtFourBoards) {
    // Without listening positions the stored paths decide: with them one
    // group, without them the fallback listener hears every board.
    struct Case {
        int outputMode;
        int boards;
        bool listeningPositions;
        bool storedPaths;
        bool groupMode;
        int groups;
    } cases[] = {{1, 2, false, true, false, 1}, {1, 2, true, false, true, 2},  {2, 3, false, true, false, 1},
                 {1, 2, false, false, true, 2}, {3, 3, false, false, true, 3}, {4, 6, false, false, true, 4},
                 {3, 5, false, false, true, 4}};
    for (const Case& c : cases) {
        InstrumentData data;
        data.subModels.resize(static_cast<size_t>(c.boards));
        if (c.listeningPositions) data.stereoPositions = {std::vector<float>{0, 0, 1}, std::vector<float>{1, 0, 1}};
        if (c.storedPaths) {
            data.subModels[0].vector3 = {0.01f};
            data.subModels[0].vector5 = {0.2f};
            data.subModels[0].vector6 = {0.3f};
            data.instrumentExtras.micPathNotes = {21.0f, 108.0f};
            data.instrumentExtras.micPathFirst = {0.002f, 0.004f};
            data.instrumentExtras.micPathSecond = {0.003f, 0.005f};
        }
        RParam set;
        set.setInstrumentData(&data);
        set.userValues().outputMode = c.outputMode;
        bool groupMode = false;
        int groups = 0;
        const int before = warningCount();
        EngineStages::sourceGroups(set, groupMode, groups);
        EXPECT_EQ(groupMode, c.groupMode) << c.outputMode << " " << c.boards;
        EXPECT_EQ(groups, c.groups) << c.outputMode << " " << c.boards;
        if (c.boards <= 4) {
            EXPECT_EQ(warningCount(), before);
        }
    }
}

TEST(EngineConfig, TheLimiterAndTheResonanceFollowTheirSwitches) {
    EngineRig::Options options;
    options.limiter = true;
    EngineRig rig(options);
    EXPECT_TRUE(rig.manager().stages().limiter.isActive());
    EXPECT_FALSE(rig.manager().stages().resonanceOff);
    rig.params.userValues().limiterSwitch = 0;
    rig.params.userValues().sympatheticResonance = 0.0f;
    rig.apply();
    EXPECT_FALSE(rig.manager().stages().limiter.isActive());
    EXPECT_TRUE(rig.manager().stages().resonanceOff);
}

TEST(EngineConfig, TheWorkerRunsWhileMulticoreIsOnAndAProcessorIsSpare) {
    EngineRig::Options options;
    options.multicore = true;
    EngineRig rig(options);
    const int expected = cpuCount() >= 2 ? 1 : 0;
    // A voice renders without its render lock only while no worker exists.
    auto rendersAlone = [&rig]() {
        EXPECT_TRUE(rig.note(60, 0.5f));
        rig.render(64);
        return rig.voiceOf(60) != nullptr && rig.voiceOf(60)->renderAlone;
    };
    EXPECT_EQ(rig.manager().workerThreads(), expected);
    EXPECT_EQ(rendersAlone(), expected == 0);
    rig.apply();  // a running worker is kept, not doubled
    EXPECT_EQ(rig.manager().workerThreads(), expected);
    rig.params.engineSettings().multicore = 0;
    rig.apply();
    EXPECT_EQ(rig.manager().workerThreads(), 0);
    EXPECT_TRUE(rendersAlone());
    rig.params.engineSettings().multicore = 1;
    rig.apply();
    EXPECT_EQ(rig.manager().workerThreads(), expected);
    EXPECT_EQ(rendersAlone(), expected == 0);
    rig.piano.shutdown();  // stops it with the engine
}

}  // namespace
}  // namespace qndl
