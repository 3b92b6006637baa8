// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesis worker thread (`SynthWorker`): beside the audio thread, renders
// voice blocks ahead into each voice's ring (NoteGenerator::renderAhead)
// while the audio thread renders the current internal block, and sleeps on
// a condition when a whole scan of the pool found nothing to compute.
//
// The worker asks for the real-time scheduling policy through Thread's
// scheduling call (the default policy stays where the system refuses) and
// runs with denormals off. Once the audio thread has told it its own
// scheduling (followAudioThread), the worker runs one real-time priority
// step below it, or on the default policy beside an audio thread that has
// none: above the host's audio thread it would take the processor from it
// (and from the host's own server thread) while it renders ahead.
//
// Threads: message (start, stopAll); audio (no lock, no allocation) for
// wake, which takes only the short-held job mutex; worker (run).
// Failure: a worker thread that cannot be created leaves the audio thread
// to render every voice itself (start returns false).
//
//   SynthWorker worker(pool);  worker.setBlock(64, 44100.0 / 64);
//   if (!worker.start(1)) { /* voices render on the audio thread */ }
//   worker.wake();   // after each internal block;  worker.stopAll();
#pragma once

#include "bas/mutex.h"

#include <atomic>
#include <memory>
#include <vector>

namespace qndl {

class NoteGeneratorPool;
class SynthWorker;

struct WorkerThread {
    int index = 0;
    SynthWorker* worker = nullptr;
    Thread thread;
};

class SynthWorker {
public:
    explicit SynthWorker(NoteGeneratorPool& pool);
    ~SynthWorker();
    SynthWorker(const SynthWorker&) = delete;
    SynthWorker& operator=(const SynthWorker&) = delete;

    // The internal block the worker computes ahead, and blocks per second.
    void setBlock(unsigned frames, double blocksPerSecond) noexcept;
    // Stops the running threads and starts `count` new ones (0 or 1).
    [[nodiscard]] bool start(int count);
    // Stops and joins every worker thread, sleeping or not.
    void stopAll();
    // Wakes a sleeping worker; a missed wake-up only leaves work to the
    // audio thread.
    void wake() noexcept;
    // Audio thread: reads the calling thread's scheduling (one system
    // call) and has the worker follow it from its next scan.
    void followAudioThread() noexcept;
    // The worker's real-time priority beside an audio thread of that
    // policy and priority: one step below a real-time one (at least the
    // lowest), 0 (the default policy) beside any other.
    static int workerPriorityFor(int policy, int priority) noexcept;

    int threadCount() const noexcept { return static_cast<int>(threads_.size()); }
    // The policy the worker thread runs with (kDefault when refused).
    ThreadScheduling scheduling(int index) const noexcept;
    double blocksPerSecond() const noexcept { return blocksPerSecond_; }

    // Called on the worker thread at the start of every scan (tests).
    void (*onScan)(void* context) = nullptr;
    void* onScanContext = nullptr;

private:
    static void threadMain(void* argument);
    void run(int index, Thread& thread);

    NoteGeneratorPool& pool_;
    std::vector<std::unique_ptr<WorkerThread>> threads_;
    std::atomic<int> stopCounter_{0};
    Condition jobCondition_;
    Mutex jobMutex_;
    std::atomic<unsigned> blockFrames_{64};
    // The worker's priority the audio thread asked for; -1 until it did.
    std::atomic<int> audioFollowPriority_{-1};
    double blocksPerSecond_ = 0.0;
};

}  // namespace qndl
