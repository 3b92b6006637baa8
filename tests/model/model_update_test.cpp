// SPDX-License-Identifier: GPL-3.0-or-later
// The model update measured on a running engine front: the grade of every
// kind of change, the grade-2 fade around the swap, parameter bursts that
// never block real-time rendering and lose no event offline, and the
// skipped block that does not end a fade wait.
#include "model/model_update_thread.h"

#include "bas/clock_source.h"
#include "params/records/instrument_data.h"
#include "tests/support/engine_rig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace qndl {
namespace {

using test::EngineRig;

void buildTestModel(PianoModel& model, const Param& set, const SampleSet&) {
    test::fillTestModel(model, set.engineSampleRate());
}

RParam preparedSet() {
    RParam set;
    set.engineSettings().hostOutputChannels = 2;
    set.buildOutputList();
    set.updateCaches();
    return set;
}

struct GradeCase {
    const char* change;
    std::function<void(RParam&)> apply;
    int grade;
};

TEST(UpdateGrade, EachKindOfChangeHasItsGrade) {
    static InstrumentData otherInstrument;
    const GradeCase cases[] = {
        {"nothing", [](RParam&) {}, 1},
        {"volume", [](RParam& s) { s.userValues().volume -= 6.0f; }, 1},
        {"mic level", [](RParam& s) { s.userValues().mics[2].levels[0] += 3.0f; }, 1},
        {"mic delay", [](RParam& s) { s.userValues().mics[2].delays[1] = 0.01f; }, 1},
        {"mic moved", [](RParam& s) { s.userValues().mics[2].position[0] += 0.5f; }, 2},
        {"mic switched", [](RParam& s) { s.userValues().mics[3].enabled ^= 1; }, 2},
        {"room +0.01", [](RParam& s) { s.userValues().roomDimensions += 0.01f; }, 1},
        {"room +0.011", [](RParam& s) { s.userValues().roomDimensions += 0.011f; }, 2},
        {"resonance 0.3 to 0.5",
         [](RParam& s) { s.userValues().sympatheticResonance = 0.5f; }, 1},
        {"limiter switch", [](RParam& s) { s.userValues().limiterSwitch ^= 1; }, 2},
        {"lid", [](RParam& s) { s.userValues().lidPosition = 0.5f; }, 2},
        {"head angle", [](RParam& s) { s.userValues().headAngle += 10.0f; }, 2},
        {"scale steps", [](RParam& s) { s.userValues().microtonalTuning.steps.push_back(1300.0f); }, 2},
        {"scale values", [](RParam& s) { s.userValues().microtonalTuning.steps[0] += 10.0f; }, 1},
        {"instrument", [](RParam& s) { s.setInstrumentData(&otherInstrument); }, 3},
        {"host channels", [](RParam& s) { s.engineSettings().hostOutputChannels = 4; }, 3},
    };
    for (const GradeCase& c : cases) {
        RParam before = preparedSet();
        before.userValues().sympatheticResonance = 0.3f;
        RParam after = before;
        c.apply(after);
        after.buildOutputList();
        EXPECT_EQ(updateGrade(before, after), c.grade) << c.change;
    }
    RParam silent = preparedSet();
    silent.userValues().sympatheticResonance = 0.0f;
    RParam ringing = silent;
    ringing.userValues().sympatheticResonance = 0.5f;
    EXPECT_EQ(updateGrade(silent, ringing), 2);
}

// An engine front over test voices whose model comes through the update.
struct UpdateRig : EngineRig {
    UpdateRig() { piano.setModelBuilder(&buildTestModel); }
    void submit() { piano.submitParams(params, samples); }
    int grade() const { return piano.updateState().lastGrade.load(); }
    int applications() const { return piano.updateState().applications.load(); }
};

TEST(ModelUpdate, TheFirstApplicationIsGradeThreeThenChangesTakeTheirGrade) {
    UpdateRig rig;
    rig.submit();
    rig.piano.applyPendingParamsNow();
    EXPECT_EQ(rig.grade(), 3);
    rig.params.userValues().volume = -10.0f;
    rig.submit();
    rig.piano.applyPendingParamsNow();
    EXPECT_EQ(rig.grade(), 1);
    SampleSet other;
    other.engineRate = 48000.0f;
    other.references.resize(1);
    rig.piano.submitParams(rig.params, other);
    rig.piano.applyPendingParamsNow();
    EXPECT_EQ(rig.grade(), 3);
    EXPECT_EQ(rig.applications(), 3);
}

// Peak of each 64-frame real-time block rendered while the update thread
// applies a grade-2 change. A block the audio thread skips because the
// update thread holds the render lock at that moment (the engine clock
// stays) is silence by design, not the fade: it is left out, and the
// rendering goes on for a fixed count of blocks after the swap, however
// the threads were scheduled.
TEST(ModelUpdate, GradeTwoFadesOutSwapsAndFadesBackIn) {
    UpdateRig rig;
    rig.submit();
    rig.piano.applyPendingParamsNow();
    rig.note(69, 0.5f);
    rig.renderSeconds(0.1);
    const float full = 0.5f;
    rig.piano.startUpdateThread();
    rig.params.userValues().lidPosition = 0.3f;
    rig.submit();
    std::vector<float> peaks;
    constexpr size_t kBlocksAfterSwap = 120;  // 174 ms, the 40 ms fade-in and more
    size_t swappedAt = 0;
    // Only a safety bound for a stuck update thread.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        const double before = rig.piano.getEngineTime();
        const SampleChunk& out = rig.render(64);
        if (rig.piano.getEngineTime() == before) continue;  // skipped for the busy render lock
        float peak = 0.0f;
        for (int f = 0; f < 64; ++f) peak = std::max(peak, std::fabs(out.at(0, f)));
        peaks.push_back(peak);
        if (swappedAt == 0 && rig.applications() == 2) swappedAt = peaks.size();
        if (swappedAt != 0 && peaks.size() >= swappedAt + kBlocksAfterSwap) break;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    rig.piano.stopUpdateThread();
    ASSERT_EQ(rig.applications(), 2);
    EXPECT_EQ(rig.grade(), 2);
    // Every fall to silence is gradual: no block goes from loud to silent.
    size_t firstSilent = peaks.size();
    for (size_t i = 1; i < peaks.size(); ++i) {
        if (peaks[i] == 0.0f && peaks[i - 1] > 0.01f * full) ADD_FAILURE() << "unfaded cut at block " << i;
        if (peaks[i] == 0.0f && firstSilent == peaks.size()) firstSilent = i;
    }
    ASSERT_LT(firstSilent, peaks.size());
    // 40 ms of fade-out are about 28 blocks at 44.1 kHz.
    size_t fadeStart = firstSilent;
    while (fadeStart > 0 && peaks[fadeStart - 1] < 0.99f * full) --fadeStart;
    EXPECT_GE(firstSilent - fadeStart, 25u);
    EXPECT_LE(firstSilent - fadeStart, 35u);
    // Then back to full.
    EXPECT_NEAR(peaks.back(), full, 0.05f * full);
}

TEST(ModelUpdate, ParameterBurstsNeverBlockRealTimeRendering) {
    UpdateRig rig;
    rig.submit();
    rig.piano.applyPendingParamsNow();
    rig.piano.startUpdateThread();
    rig.note(60, 0.5f);
    std::atomic<bool> done{false};
    std::thread submitter([&] {
        for (int i = 0; i < 100; ++i) {
            RParam set = rig.params;
            set.userValues().volume = -static_cast<float>(i % 20);
            set.userValues().lidPosition = (i % 3) * 0.3f;  // grade 2 every so often
            rig.piano.submitParams(set, rig.samples);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        done = true;
    });
    double worst = 0.0;
    int blocks = 0;
    while (!done || blocks < 100) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.render(64);
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        ++blocks;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    submitter.join();
    rig.piano.stopUpdateThread();
    // A busy lock gives a silent block at once; no render waits for a fade
    // (40 ms each way) or a build. The bound leaves room for a loaded
    // machine running the sanitizer build, where one block of 64 frames
    // has been seen to take 11 ms without waiting for anything.
    EXPECT_LT(worst, 0.035) << "a real-time block waited";
}

TEST(ModelUpdate, OfflineRenderingLosesNoEventWhileParametersArrive) {
    UpdateRig rig;
    rig.info.realTime = false;
    rig.submit();
    rig.piano.applyPendingParamsNow();
    rig.piano.startUpdateThread();
    const int startsBefore = test::TestVoice::starts;
    std::atomic<bool> done{false};
    std::thread submitter([&] {
        for (int i = 0; i < 100; ++i) {
            RParam set = rig.params;
            set.userValues().volume = -static_cast<float>(i % 10);
            rig.piano.submitParams(set, rig.samples);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        done = true;
    });
    int notes = 0;
    for (int b = 0; !done || b < 200; ++b) {
        if (b % 4 == 0) {
            EXPECT_TRUE(rig.note(40 + notes % 40, 0.5f));
            ++notes;
        }
        rig.render(64);
    }
    submitter.join();
    rig.render(64);
    rig.piano.stopUpdateThread();
    EXPECT_EQ(rig.piano.droppedEvents(), 0u);
    EXPECT_EQ(test::TestVoice::starts - startsBefore, notes);
}

TEST(ModelUpdate, ABlockSkippedForTheBusyRenderLockDoesNotEndAFadeWait) {
    UpdateRig rig;
    rig.submit();
    rig.piano.applyPendingParamsNow();
    rig.note(69, 0.5f);
    rig.renderSeconds(0.05);
    ASSERT_FALSE(rig.piano.isReadyForUpdate());
    rig.piano.renderLock().lock();  // the update holds it while it waits
    rig.render(64);
    EXPECT_FALSE(rig.piano.isReadyForUpdate());
    rig.piano.renderLock().unlock();
}

}  // namespace
}  // namespace qndl
