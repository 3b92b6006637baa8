// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/synth_worker.h"

#include "bas/notices.h"
#include "bas/scoped_denormals_off.h"
#include "bas/thread_role.h"
#include "synth/voice_allocator.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>

namespace qndl {
namespace {
// Runs threads that scan the pool's voices over and over, render blocks ahead for those in use,
// and sleep once a scan renders nothing. start creates the threads and stopAll ends them through
// stopCounter_, which a thread checks before each voice and again around its wait. Block size and
// wanted priority travel through atomics that each scan reads afresh, so a change takes effect at
// the next scan.
inline constexpr const char* kAssertSource = "manager";
}  // namespace

SynthWorker::SynthWorker(NoteGeneratorPool& pool) : pool_(pool) {}

SynthWorker::~SynthWorker() { stopAll(); }

void SynthWorker::setBlock(unsigned frames, double blocksPerSecond) noexcept {
    blockFrames_.store(frames);
    blocksPerSecond_ = blocksPerSecond;
}

bool SynthWorker::start(int count) {
    // This also brings stopCounter_ back to 0; a new thread that found it raised would leave at
    // once.
    stopAll();
    for (int i = 0; i < count; ++i) {
        // The entry lives on the heap, so the address given to the thread stays valid when the
        // pointer moves into threads_.
        auto entry = std::make_unique<WorkerThread>();
        entry->index = i;
        entry->worker = this;
        entry->thread.setEntry(&SynthWorker::threadMain, entry.get());
        // A block's worth of real-time work beside the audio thread; the
        // system may refuse, and the worker then runs on the default policy.
        (void)entry->thread.setScheduling(ThreadScheduling::kRealTime);
        if (!entry->thread.start()) return false;
        threads_.push_back(std::move(entry));
    }
    return true;
}

void SynthWorker::stopAll() {
    stopCounter_.fetch_add(1, std::memory_order_acq_rel);
    // A thread checks the counter under this mutex just before it waits. It therefore either sees
    // the raised counter or is already waiting when the signals come; without the lock a signal
    // could fall between check and wait, and join would hang.
    jobMutex_.lock();
    for (size_t i = 0; i < threads_.size(); ++i) (void)jobCondition_.signal();
    jobMutex_.unlock();
    for (auto& t : threads_) t->thread.join();
    threads_.clear();
    // Lowered only after the joins, so that no thread can miss the stop.
    stopCounter_.fetch_sub(1, std::memory_order_acq_rel);
}

void SynthWorker::wake() noexcept {
    if (!jobMutex_.tryLock()) return;  // the worker is just going to sleep or waking: it will scan
    (void)jobCondition_.signal();
    jobMutex_.unlock();
}

ThreadScheduling SynthWorker::scheduling(int index) const noexcept {
    return index >= 0 && index < threadCount() ? threads_[static_cast<size_t>(index)]->thread.scheduling()
                                               : ThreadScheduling::kDefault;
}

int SynthWorker::workerPriorityFor(int policy, int priority) noexcept {
    if (policy != SCHED_FIFO && policy != SCHED_RR) return 0;
    // An audio priority of 80 gives 79, and 1 stays 1. The result is never 0, which is kept to
    // mean the default policy.
    return std::max(priority - 1, std::max(sched_get_priority_min(SCHED_FIFO), 1));
}

void SynthWorker::followAudioThread() noexcept {
    int policy = SCHED_OTHER;
    sched_param param{};
    // If the query fails, the priority asked for before stays in force.
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0) return;
    audioFollowPriority_.store(workerPriorityFor(policy, param.sched_priority), std::memory_order_relaxed);
}

void SynthWorker::threadMain(void* argument) {
    QNDL_SPEC_ASSERT(kAssertSource, 318, argument != nullptr);
    auto* entry = static_cast<WorkerThread*>(argument);
    setCurrentThreadRole(ThreadRole::kWorker);
    ScopedDenormalsOff denormalsOff;
    entry->worker->run(entry->index, entry->thread);
}

void SynthWorker::run(int index, Thread& thread) {
    const std::vector<GeneratorBase*>& voices = pool_.allVoices();
    int following = -1;
    for (;;) {
        if (onScan) onScan(onScanContext);
        const int wanted = audioFollowPriority_.load(std::memory_order_relaxed);
        // Scheduling is set only when the wanted priority changes, which spares a call on every
        // scan.
        if (wanted >= 0 && wanted != following) {
            following = wanted;
            (void)thread.setScheduling(wanted > 0 ? ThreadScheduling::kRealTime : ThreadScheduling::kDefault, wanted);
        }
        const unsigned frames = blockFrames_.load(std::memory_order_relaxed);
        int rendered = 0;
        // Checking the counter at each voice limits the delay of a stop to the one render in
        // progress.
        for (size_t i = 0; i < voices.size() && stopCounter_.load(std::memory_order_acquire) == 0; ++i) {
            GeneratorBase* voice = voices[i];
            QNDL_SPEC_ASSERT(kAssertSource, 1406, voice != nullptr);
            if (voice->inUse() && !voice->finished() && voice->renderAhead(frames, index)) ++rendered;
        }
        // Work found means another scan at once; the thread sleeps only after a scan that rendered
        // nothing.
        if (rendered > 0 && stopCounter_.load(std::memory_order_acquire) == 0) continue;
        jobMutex_.lock();
        // A wake-up without cause does no harm: it leads to one more scan.
        if (stopCounter_.load(std::memory_order_acquire) == 0) (void)jobCondition_.wait(jobMutex_);
        const bool stop = stopCounter_.load(std::memory_order_acquire) != 0;
        jobMutex_.unlock();
        if (stop) return;
    }
}

}  // namespace qndl
