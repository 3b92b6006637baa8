// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesis worker under load: many short notes on a small polyphony
// (every note steals), rendered ahead by the worker while other threads
// change the live controllers, submit new parameter sets (the model update
// swaps the model in) and reset the engine. Run in the ThreadSanitizer
// tree, these are the tests that show a race between the audio, worker,
// model-update and message threads.
#include "bas/cpu_info.h"
#include "bas/thread_role.h"
#include "model/engine_front.h"
#include "params/engine/engine_settings.h"
#include "params/records/user_values.h"
#include "synth/samples/sample_manager.h"
#include "synth/synth_manager.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/synthetic_instrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace qndl {
namespace {

constexpr int kBlock = 128;
constexpr int kPolyphony = 6;
constexpr int kFirstNote = test::SyntheticInstrument::kLowestNote;
constexpr int kNoteRange = test::SyntheticInstrument::kHighestNote - kFirstNote + 1;

// The synthetic instrument on a few voices, the worker on or off.
struct StressRig {
    test::SyntheticInstrument piano;
    SampleManager samples;
    Aup aup{AupCopy::kRealTime};
    std::unique_ptr<VPiano> front;
    SampleChunk host{2, kBlock};

    explicit StressRig(bool multicore) {
        EngineSettings& settings = piano.param.engineSettings();
        settings.hostOutputChannels = 2;
        settings.hostSampleRate = static_cast<float>(test::SyntheticInstrument::kSampleRate);
        settings.requestedEngineRate = test::SyntheticInstrument::kSampleRate;
        settings.multicore = multicore ? 1 : 0;
        settings.polyphony = kPolyphony;
        settings.cpuOverloadDetection = 0;
        piano.refresh();
        front = makeEngineFront(&samples, aup.engineStatusLink());
        front->submitParams(piano.param, piano.samples);
        front->applyPendingParamsNow();
    }
    ~StressRig() { front->shutdown(); }

    bool post(std::int32_t type, int note, float value, int channel = 0) {
        return front->postEvent(EngineEvent{.type = type, .channel = channel, .note = note, .value = value});
    }
};

// Block b of the held-note score: a new note every other block, none
// released, so that the polyphony steals one voice per note.
void strikeHeld(StressRig& rig, int b) {
    if (b % 2 != 0 || b >= 400) return;
    EXPECT_TRUE(rig.post(kEngineEventNoteOn, kFirstNote + (b * 7) % kNoteRange, 0.3f + 0.001f * static_cast<float>(b)));
}

std::vector<float> renderHeld(bool multicore, int* workers, long* allocations) {
    StressRig rig(multicore);
    *workers = rig.front->manager().workerThreads();
    RenderInfo info;
    info.realTime = false;
    ScopedThreadRole audio(ThreadRole::kAudio);
    std::vector<float> out;
    for (int b = 0; b < 500; ++b) {
        strikeHeld(rig, b);
        test::AllocationCounter counter;
        rig.front->render(rig.host, info, 0);
        *allocations += counter.allocations();
        out.insert(out.end(), rig.host.channel(0), rig.host.channel(0) + kBlock);
        // Now and then the worker gets time to fill the rings ahead.
        if (multicore && b % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return out;
}

TEST(EngineWorkerStress, StolenHeldNotesSoundAsWithoutTheWorker) {
    if (cpuCount() < 2) GTEST_SKIP() << "one processor: the engine starts no worker";
    int singleWorkers = -1, multiWorkers = -1;
    long singleAllocations = 0, multiAllocations = 0;
    const std::vector<float> single = renderHeld(false, &singleWorkers, &singleAllocations);
    const std::vector<float> multi = renderHeld(true, &multiWorkers, &multiAllocations);
    EXPECT_EQ(singleWorkers, 0);
    EXPECT_EQ(multiWorkers, 1);
    EXPECT_EQ(singleAllocations, 0);
    EXPECT_EQ(multiAllocations, 0);
    ASSERT_EQ(single.size(), multi.size());
    float peak = 0.0f;
    for (float x : multi) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 1e-4f);
    // Each voice renders bit for bit alike; the voices are summed in the
    // order they come ready, which the worker changes, so the mix may differ
    // in its last bits (far below -140 dBFS). A voice rendered ahead for the
    // wrong note or from a stale state would differ at its own level.
    float difference = 0.0f;
    for (size_t i = 0; i < single.size(); ++i) difference = std::max(difference, std::fabs(single[i] - multi[i]));
    EXPECT_LT(difference, 1e-7f);
}

TEST(EngineWorkerStress, ShortNotesSurviveModelSwapsControllersAndResetsFromOtherThreads) {
    if (cpuCount() < 2) GTEST_SKIP() << "one processor: the engine starts no worker";
    constexpr int kRounds = 6, kBlocksPerRound = 40;
    StressRig rig(true);
    ASSERT_EQ(rig.front->manager().workerThreads(), 1);
    rig.front->startUpdateThread();
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, allocations{0};
    std::atomic<bool> finite{true};
    std::atomic<float> peak{0.0f};

    // The host's audio thread: short notes, every one stealing, rendered in
    // real time (a busy render lock gives a silent block).
    std::thread audio([&] {
        ScopedThreadRole role(ThreadRole::kAudio);
        RenderInfo info;
        info.realTime = true;
        SampleChunk host(2, kBlock);
        for (int b = 0; !stop.load(std::memory_order_relaxed); ++b) {
            const int note = kFirstNote + (b * 5) % kNoteRange;
            (void)rig.post(kEngineEventNoteOn, note, 0.2f + 0.05f * static_cast<float>(b % 15), b % 3);
            if (b >= 3) (void)rig.post(kEngineEventNoteOff, kFirstNote + ((b - 3) * 5) % kNoteRange, 0.5f, (b - 3) % 3);
            test::AllocationCounter counter;
            rig.front->render(host, info, 0);
            allocations += counter.allocations();
            for (int c = 0; c < host.channels(); ++c)
                for (int n = 0; n < kBlock; ++n) {
                    const float x = host.at(c, n);
                    if (!std::isfinite(x)) finite = false;
                    if (std::fabs(x) > peak.load(std::memory_order_relaxed)) peak = std::fabs(x);
                }
            ++blocks;
        }
    });
    // MIDI from another thread: pedals and pitch bend.
    std::thread controllers([&] {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            (void)rig.post(kEngineEventSustain, 0, (i / 8) % 2 == 0 ? 1.0f : 0.0f);
            (void)rig.post(kEngineEventPitchBend, 0, 0.25f * static_cast<float>(i % 5 - 2), i % 3);
            (void)rig.post(kEngineEventSoft, 0, static_cast<float>(i % 2));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    // The message thread: new parameter sets for the model update, and now
    // and then a reset (the host deactivating the plug-in), each after some
    // blocks more were rendered.
    UserValues& user = rig.piano.param.userValues();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; round < kRounds; ++round) {
        user.volume = -6.0f + static_cast<float>(round % 3);
        user.diapason = 440.0f + static_cast<float>(round);
        rig.piano.refresh();
        rig.front->submitParams(rig.piano.param, rig.piano.samples);
        while (blocks.load() < (round + 1) * kBlocksPerRound && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (round % 2 == 1) rig.front->reset();
    }
    while (rig.front->updateState().appliedGeneration.load() != rig.front->updateState().submittedGeneration.load() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    audio.join();
    controllers.join();
    rig.front->stopUpdateThread();

    EXPECT_EQ(rig.front->updateState().appliedGeneration.load(), rig.front->updateState().submittedGeneration.load());
    EXPECT_GE(blocks.load(), kRounds * kBlocksPerRound);
    EXPECT_TRUE(finite.load());
    EXPECT_GT(peak.load(), 1e-4f);
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace qndl
