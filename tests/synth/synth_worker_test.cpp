// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/synth_worker.h"

#include "bas/thread_role.h"
#include "synth/voice/voice.h"
#include "tests/support/test_note_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <sched.h>
#include <thread>
#include <vector>
#include <xmmintrin.h>

namespace qndl {
namespace {

constexpr int kBlock = 64;
constexpr int kNotes = 6;

// Six sustained notes of the test model in a pool of 8 voices; `varied`:
// lower notes with 1 to 45 modes a string (banks of 1 to 17 vectors whose
// upper partials die and are pruned within a second).
struct WorkerRig {
    std::vector<std::unique_ptr<test::TestNoteModel>> notes;
    NoteGeneratorShared shared{kBlock};
    NoteGeneratorPool pool{noteGeneratorFactory(shared), 8};
    std::vector<NoteGenerator*> playing;
    SampleChunk main{1, kBlock}, second{1, kBlock}, mix{1, kBlock};

    explicit WorkerRig(bool varied = false) {
        constexpr int kModes[kNotes] = {1, 3, 6, 14, 27, 45};
        for (int i = 0; i < kNotes; ++i) {
            const float f0 = (varied ? 55.0f : 110.0f) * (i + 1);
            notes.push_back(std::make_unique<test::TestNoteModel>(f0, 0.0005f, 45 + 12 * (i % 3)));
            if (varied)
                notes.back()->setModes(3, kModes[i], [&](int st, int p, float& f, float& d, float& a, float& ph) {
                    f = f0 * (p + 1) * (1.0f + 0.0005f * (st - 1));
                    d = 1.0f + p;
                    a = 1.0f / (p + 1);
                    ph = 0.5f * st;
                });
            auto* voice = static_cast<NoteGenerator*>(pool.bag().acquire());
            NoteStart s;
            s.model = &notes.back()->model;
            s.velocity = 0.2f + 0.1f * i;
            s.strikePoint = 0.12f;
            voice->start(s);
            playing.push_back(voice);
        }
    }
    ~WorkerRig() {
        for (NoteGenerator* v : playing) v->kill();
    }

    // Renders blocks as the audio thread does, waking the worker after each.
    std::vector<float> render(int blocks, SynthWorker* worker) {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b) {
            for (NoteGenerator* v : playing) {
                EXPECT_TRUE(v->render(main, second, mix, false));
                out.insert(out.end(), mix.channel(0), mix.channel(0) + kBlock);
            }
            if (worker) worker->wake();
            if (worker && b % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return out;
    }

    // Renders blocks as the audio thread does without a worker: every
    // voice's main bank queued first and the batch run, then the renders,
    // into the rig's main or (inPlace) into the chunk the bank was queued with.
    std::vector<float> renderQueued(int blocks, bool inPlace) {
        BankBatch batch;
        batch.reserve(kNotes);
        std::vector<SampleChunk> mains(kNotes, SampleChunk(1, kBlock));
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < kNotes; ++i) {
                playing[i]->renderAlone = true;
                EXPECT_TRUE(playing[i]->queueMainBank(mains[i], batch));
            }
            batch.run();
            for (int i = 0; i < kNotes; ++i) {
                EXPECT_TRUE(playing[i]->render(inPlace ? mains[i] : main, second, mix, false));
                out.insert(out.end(), mix.channel(0), mix.channel(0) + kBlock);
            }
        }
        return out;
    }
};

TEST(SynthWorker, MulticoreOutputIsIdenticalToSingleCore) {
    WorkerRig single, multi;
    SynthWorker worker(multi.pool);
    worker.setBlock(kBlock, 44100.0 / kBlock);
    ASSERT_TRUE(worker.start(1));
    const std::vector<float> a = single.render(600, nullptr);
    const std::vector<float> b = multi.render(600, &worker);
    worker.stopAll();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

// Alone, the voices' main banks render together on one batch (their short
// passes shared) before the voices render: the bytes of each voice's own
// render, fade-ins and prunes included, for banks of 1 to 17 vectors,
// whether the render takes the queued block over or finishes it in place.
TEST(SynthWorker, AloneBatchedBanksGiveTheBytesOfEachVoiceAlone) {
    for (const bool inPlace : {false, true}) {
        WorkerRig plain(true), batched(true);
        const std::vector<float> a = plain.render(600, nullptr);
        const std::vector<float> b = batched.renderQueued(600, inPlace);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "in place " << inPlace;
    }
}

TEST(SynthWorker, WorkerRendersAheadWhenWoken) {
    WorkerRig rig;
    SynthWorker worker(rig.pool);
    worker.setBlock(kBlock, 44100.0 / kBlock);
    ASSERT_TRUE(worker.start(1));
    worker.wake();
    // Every playing voice gets its ring filled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool full = false;
    while (!full && std::chrono::steady_clock::now() < deadline) {
        full = true;
        for (NoteGenerator* v : rig.playing) full = full && v->blocksReady() == NoteGenerator::kRingBlocks;
        if (!full) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(full);
    worker.stopAll();
}

struct ScanProbe {
    std::atomic<int> scans{0};
    std::atomic<bool> denormalsOff{false};
    std::atomic<bool> workerRole{false};
};

TEST(SynthWorker, StoppingJoinsASleepingWorker) {
    WorkerRig rig;
    for (NoteGenerator* v : rig.playing) v->kill();  // nothing to do: the worker sleeps
    SynthWorker worker(rig.pool);
    ScanProbe probe;
    worker.onScanContext = &probe;
    worker.onScan = [](void* context) {
        auto* p = static_cast<ScanProbe*>(context);
        p->denormalsOff = (_mm_getcsr() & 0x8040u) == 0x8040u;  // flush to zero and denormals are zero
        p->workerRole = currentThreadRole() == ThreadRole::kWorker;
        ++p->scans;
    };
    ASSERT_TRUE(worker.start(1));
    EXPECT_EQ(worker.threadCount(), 1);
    while (probe.scans.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(probe.scans.load(), 1);  // asleep after one empty scan
    worker.stopAll();
    EXPECT_EQ(worker.threadCount(), 0);
    EXPECT_TRUE(probe.denormalsOff.load());
    EXPECT_TRUE(probe.workerRole.load());
    // A stopped worker can be started again.
    ASSERT_TRUE(worker.start(1));
    worker.stopAll();
}

TEST(SynthWorker, AsksForTheRealTimePolicy) {
    WorkerRig rig;
    SynthWorker worker(rig.pool);
    ASSERT_TRUE(worker.start(1));
    // The system decides: real time where it allows it, else the default
    // policy; the request is what this checks, through a thread asking the
    // same of the system. The probe lives until its policy was asked for: a
    // thread already gone cannot be given one.
    Thread probe;
    std::atomic<bool> release{false};
    probe.setEntry(
        [](void* flag) {
            while (!static_cast<std::atomic<bool>*>(flag)->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        &release);
    const ThreadScheduling expected = probe.setScheduling(ThreadScheduling::kRealTime);
    ASSERT_TRUE(probe.start());
    const ThreadScheduling granted = probe.scheduling();
    release = true;
    probe.join();
    (void)expected;
    EXPECT_EQ(worker.scheduling(0), granted);
    worker.stopAll();
}

// Beside the host's audio thread the worker runs one priority step below
// it: never above it (taking its processor while rendering ahead), and on
// the default policy beside an audio thread that is not real time.
TEST(SynthWorker, FollowsTheAudioThreadOneStepBelow) {
    struct Case {
        int policy, priority, worker;
    };
    for (const Case c : {Case{SCHED_FIFO, 10, 9}, Case{SCHED_RR, 70, 69}, Case{SCHED_FIFO, 1, 1},
                         Case{SCHED_OTHER, 0, 0}, Case{SCHED_BATCH, 0, 0}})
        EXPECT_EQ(SynthWorker::workerPriorityFor(c.policy, c.priority), c.worker) << c.policy << " " << c.priority;

    WorkerRig rig;
    SynthWorker worker(rig.pool);
    std::atomic<int> scans{0};
    worker.onScanContext = &scans;
    worker.onScan = [](void* context) { static_cast<std::atomic<int>*>(context)->fetch_add(1); };
    ASSERT_TRUE(worker.start(1));
    // This test's thread is on the default policy: so is the worker once
    // it has scanned after hearing of it.
    worker.followAudioThread();
    const int before = scans.load();
    for (int i = 0; i < 2000 && scans.load() < before + 2; ++i) {
        worker.wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(scans.load(), before + 2);
    EXPECT_EQ(worker.scheduling(0), ThreadScheduling::kDefault);
    worker.stopAll();
}

}  // namespace
}  // namespace qndl
