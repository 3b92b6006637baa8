// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic polyphony and overload protection, timed on the test clock:
// every voice block a test voice renders costs a set time.
#include "synth/load_control.h"
#include "synth/render_profile.h"
#include "tests/support/engine_rig.h"
#include "tests/support/manual_clock.h"

#include <gtest/gtest.h>

using namespace qndl;
using namespace qndl::test;

namespace {
constexpr double kBlockSeconds = 64.0 / 44100.0;

// A rig whose voices each cost the given share of a 64-frame host block.
struct LoadedRig {
    LoadedRig(int polyphony, double sharePerVoice, bool overloadDetection = true)
        : rig([&] {
              EngineRig::Options o;
              o.polyphony = polyphony;
              o.overloadDetection = overloadDetection;
              return o;
          }()),
          share(sharePerVoice) {}
    // Starts the voices and lets them sound for 0.1 s without cost (voices
    // younger than that are never stolen); from then on they cost.
    void play(int voices) {
        for (int i = 0; i < voices; ++i) EXPECT_TRUE(rig.note(kRigFirstNote + i, 0.5f));
        rig.renderSeconds(0.1);
        TestVoice::renderHook = [this] { clock.advanceSeconds(share * kBlockSeconds); };
    }
    ManualClock clock;
    EngineRig rig;
    double share;
};
}  // namespace

TEST(LoadControl, AutomaticPolyphonyStealsAFifthAboveItsThreshold) {
    struct Case {
        int polyphony;
        bool realTime;
        int stolen;
    };
    // Ten voices at a load of 0.5.
    const Case cases[] = {{8889, true, 2}, {8888, true, 0}, {48, true, 0}, {8889, false, 0}};
    for (const Case& c : cases) {
        LoadedRig loaded(c.polyphony, 0.05);
        loaded.rig.info.realTime = c.realTime;
        loaded.play(10);
        loaded.rig.render(64);
        EXPECT_EQ(TestVoice::fastDecays, c.stolen) << c.polyphony << (c.realTime ? " real time" : " offline");
    }
}

TEST(LoadControl, StealsAgainEvery50MillisecondsWhileTheLoadStaysHigh) {
    LoadedRig loaded(8889, 0.05, false);
    loaded.play(50);
    loaded.rig.render(64);
    EXPECT_EQ(TestVoice::fastDecays, 10);
    // 0.05 s of engine samples: 2205 frames, 35 host blocks of 64.
    for (int i = 0; i < 34; ++i) loaded.rig.render(64);
    EXPECT_EQ(TestVoice::fastDecays, 10);
    loaded.rig.render(64);
    EXPECT_EQ(TestVoice::fastDecays, 18);  // a fifth of the 40 left
}

TEST(LoadControl, OverloadStopsEveryVoiceAndMutesForASecond) {
    LoadedRig loaded(48, 2.0);
    loaded.play(1);
    // Above 0.95 for more than 0.1 s (4410 samples): the 69th loaded block.
    for (int i = 0; i < 68; ++i) loaded.rig.render(64);
    ASSERT_EQ(loaded.rig.manager().overloadMute(), 0u);
    EXPECT_EQ(loaded.rig.voicesInUse(), 1u);
    loaded.rig.render(64);
    EXPECT_EQ(loaded.rig.voicesInUse(), 0u);
    EXPECT_EQ(loaded.rig.manager().overloadMute(), 44100u);

    // During the mute new notes are lost, but pedals and note offs apply.
    TestVoice::renderHook = nullptr;
    EXPECT_TRUE(loaded.rig.note(60, 0.5f));
    EXPECT_TRUE(loaded.rig.post(kEngineEventSustain, 1.0f));
    loaded.rig.render(64);
    EXPECT_EQ(loaded.rig.voicesInUse(), 0u);
    EXPECT_EQ(loaded.rig.manager().controllers().sustainRaw, 1.0f);
    EXPECT_TRUE(loaded.rig.post(kEngineEventSustain, 0.0f));
    EXPECT_EQ(loaded.rig.render(64).sumOfSquares(), 0.0);
    EXPECT_EQ(loaded.rig.manager().controllers().sustainRaw, 0.0f);

    // About one second later the engine plays again.
    loaded.rig.renderSeconds(1.0);
    EXPECT_EQ(loaded.rig.manager().overloadMute(), 0u);
    EXPECT_TRUE(loaded.rig.note(60, 0.5f));
    loaded.rig.render(64);
    EXPECT_EQ(loaded.rig.voicesInUse(), 1u);
}

TEST(LoadControl, OfflineRenderingNeverDegrades) {
    LoadedRig loaded(8889, 2.0);
    loaded.rig.info.realTime = false;
    loaded.play(10);
    loaded.rig.renderSeconds(0.5);
    EXPECT_EQ(loaded.rig.voicesInUse(), 10u);
    EXPECT_EQ(TestVoice::fastDecays, 0);
    EXPECT_EQ(loaded.rig.manager().overloadMute(), 0u);
}

TEST(LoadControl, PerformanceIndexNeedsBothKindsOfRendering) {
    ManualClock clock;
    RenderProfile& profile = renderProfile();
    EXPECT_EQ(computePerformanceIndex(), 0.0f);
    auto time = [&](Stopwatch& s, double seconds) {
        s.start();
        clock.advanceSeconds(seconds);
        s.stop();
    };
    time(profile.voicesAudioThread.stopwatch, 0.3);
    profile.voicesAudioThread.operations.add(3000000);
    EXPECT_EQ(computePerformanceIndex(), 0.0f);
    time(profile.resonanceBank.stopwatch, 0.25);
    profile.resonanceBank.operations.add(500000);
    // voices 2e-6 x 3e6 / 0.3 = 20, bank 1e-6 x 5e5 / 0.25 = 2: 0.002 x 22.
    EXPECT_NEAR(computePerformanceIndex(), 0.044f, 1e-5f);
}

// Offline with the overload detection off nothing reads the load or the
// stage times, so the engine reads no clock for them; any other way it
// measures both.
TEST(LoadControl, OnlyAnUnwatchedOfflineRenderLeavesTheClockAlone) {
    struct Case {
        bool realTime, overloadDetection, timed;
    } cases[] = {{true, true, true}, {true, false, true}, {false, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        LoadedRig loaded(48, 0.1, c.overloadDetection);
        loaded.rig.info.realTime = c.realTime;
        loaded.play(2);
        const Stopwatch& meter = renderProfile().outputMeter.stopwatch;
        const std::uint64_t starts = meter.starts();
        const double before = loaded.rig.manager().renderTime();
        loaded.rig.render(64);
        const bool measured = meter.starts() > starts && loaded.rig.manager().renderTime() > before;
        EXPECT_EQ(measured, c.timed) << (c.realTime ? "real time" : "offline")
                                     << (c.overloadDetection ? ", detection on" : ", detection off");
        EXPECT_TRUE(renderTimingOn());  // the switch is the render call's only
    }
}
