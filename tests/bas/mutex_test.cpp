// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qndl;

namespace {

// Runs a tryLock on another thread and gives its result.
bool tryLockElsewhere(Mutex& mutex) {
    bool taken = true;
    std::thread other([&] {
        taken = mutex.tryLock();
        if (taken) mutex.unlock();
    });
    other.join();
    return taken;
}

}  // namespace

TEST(Mutex, CountsLocksAndTryLockNeverBlocks) {
    Mutex plain;
    EXPECT_FALSE(plain.isRecursive());
    EXPECT_EQ(plain.lockCount(), 0);
    plain.lock();
    EXPECT_EQ(plain.lockCount(), 1);
    EXPECT_FALSE(tryLockElsewhere(plain));
    plain.unlock();
    EXPECT_EQ(plain.lockCount(), 0);
    EXPECT_TRUE(tryLockElsewhere(plain));

    Mutex recursive(true);
    recursive.lock();
    EXPECT_TRUE(recursive.tryLock());
    EXPECT_EQ(recursive.lockCount(), 2);
    EXPECT_FALSE(tryLockElsewhere(recursive));
    recursive.unlock();
    EXPECT_FALSE(tryLockElsewhere(recursive));
    recursive.unlock();
    EXPECT_TRUE(tryLockElsewhere(recursive));
}

TEST(Mutex, ExcludesOtherThreads) {
    Mutex mutex;
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            ScopedLock lock(mutex);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
}

TEST(MutexDeathTest, UnlockOfUnheldMutexIsFatal) {
    Mutex mutex;
    EXPECT_DEATH(mutex.unlock(), "bas/mutex:157: failed assertion");
}

// Orders that keep to the ranks: each step locks one mutex of the list
// (or, with `relock`, one already held) while the earlier ones stay held.
struct RankOrderCase {
    const char* name;
    std::vector<LockRank> ranks;
    int relockIndex;  // -1: none; else that mutex is locked again last
};

class LockRankOrder : public ::testing::TestWithParam<RankOrderCase> {};

TEST_P(LockRankOrder, IsAllowed) {
    const RankOrderCase& c = GetParam();
    std::vector<std::unique_ptr<Mutex>> mutexes;
    for (LockRank rank : c.ranks) mutexes.push_back(std::make_unique<Mutex>(true, rank));
    for (auto& m : mutexes) m->lock();
    if (c.relockIndex >= 0) {
        ASSERT_TRUE(mutexes[c.relockIndex]->tryLock());
        mutexes[c.relockIndex]->lock();
        mutexes[c.relockIndex]->unlock();
        mutexes[c.relockIndex]->unlock();
    }
    for (auto it = mutexes.rbegin(); it != mutexes.rend(); ++it) (*it)->unlock();
    // Everything released: the lowest rank may be taken again.
    Mutex lowest(false, LockRank::kCallback);
    lowest.lock();
    lowest.unlock();
}

INSTANTIATE_TEST_SUITE_P(
    Ranks, LockRankOrder,
    ::testing::Values(
        RankOrderCase{"AudioRoad", {LockRank::kRender, LockRank::kEventQueue, LockRank::kWorkerJob,
                                    LockRank::kVoiceRender, LockRank::kVoiceRing, LockRank::kStatus}, -1},
        RankOrderCase{"SameRankTwice", {LockRank::kVoiceRender, LockRank::kVoiceRender}, -1},
        RankOrderCase{"UnrankedAnywhere", {LockRank::kEngine, LockRank::kNone, LockRank::kNone}, -1},
        RankOrderCase{"RecursiveRelockUnderAHigherRank", {LockRank::kRender, LockRank::kEngine}, 0}),
    [](const ::testing::TestParamInfo<RankOrderCase>& info) { return std::string(info.param.name); });

TEST(LockRank, ReleasingTheHigherLockAllowsTheLowerOneAgain) {
    Mutex render(false, LockRank::kRender), engine(false, LockRank::kEngine);
    EXPECT_EQ(engine.rank(), LockRank::kEngine);
    engine.lock();
    engine.unlock();
    render.lock();
    engine.lock();
    render.unlock();  // released out of order
    engine.unlock();
    render.lock();
    render.unlock();
    EXPECT_EQ(globalMutex().rank(), LockRank::kGlobal);
}

#ifndef NDEBUG
TEST(LockRankDeathTest, LowerRankUnderAHigherOneIsABrokenInvariantInDebugBuilds) {
    const char* message = "bas/mutex.cpp:[0-9]+: failed assertion `noHigherRankHeld\\(this\\)'";
    Mutex render(false, LockRank::kRender), engine(false, LockRank::kEngine);
    ScopedLock holdEngine(engine);
    EXPECT_DEATH(render.lock(), message);
    EXPECT_DEATH(static_cast<void>(render.tryLock()), message);
}
#endif

namespace {

// The calling thread's priority as the scheduler uses it now, boosts
// included (field 18 of its stat line: 20 + nice on the default policy).
int effectivePriority() {
    std::ifstream file("/proc/thread-self/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t at = stat.rfind(')');  // the name may hold spaces
    if (at == std::string::npos) return -1000;
    for (int field = 2; field < 18 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
    return at == std::string::npos ? -1000 : std::atoi(stat.c_str() + at + 1);
}

}  // namespace

// A holder niced below the waiter runs at the waiter's priority while the
// waiter is blocked, and at its own again once it lets go; a plain mutex
// lends nothing. Niceness needs no permission, and the kernel lends a
// default-policy waiter's priority as it lends a real-time one's.
TEST(PriorityMutex, HolderRunsAtTheWaitersPriorityWhileItWaits) {
    for (bool inherit : {true, false}) {
        SCOPED_TRACE(inherit ? "priority mutex" : "plain mutex");
        std::unique_ptr<Mutex> mutex = inherit ? std::make_unique<PriorityMutex>(LockRank::kVoiceRender)
                                               : std::make_unique<Mutex>(false, LockRank::kVoiceRender);
        EXPECT_EQ(mutex->inheritsPriority(), inherit);
        EXPECT_FALSE(mutex->isRecursive());
        EXPECT_EQ(mutex->rank(), LockRank::kVoiceRender);
        std::atomic<bool> held{false}, waiting{false};
        int own = 0, lent = 0, after = 0;
        std::thread holder([&] {
            const auto tid = static_cast<id_t>(syscall(SYS_gettid));
            (void)setpriority(PRIO_PROCESS, tid, getpriority(PRIO_PROCESS, tid) + 5);
            own = effectivePriority();
            mutex->lock();
            held = true;
            while (!waiting) std::this_thread::yield();
            // The waiter is about to block; a plain mutex never lends, so
            // its case waits a while and then checks that nothing changed.
            lent = own;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(inherit ? 20 : 0) +
                             std::chrono::milliseconds(50);
            while (lent == own && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                lent = effectivePriority();
            }
            mutex->unlock();
            after = effectivePriority();
        });
        while (!held) std::this_thread::yield();
        const int waiter = effectivePriority();
        waiting = true;
        mutex->lock();
        mutex->unlock();
        holder.join();
        ASSERT_LT(waiter, own);
        EXPECT_EQ(lent, inherit ? waiter : own);
        EXPECT_EQ(after, own);
    }
}

TEST(PriorityMutex, ExcludesOtherThreadsAndWorksWithACondition) {
    PriorityMutex mutex;
    Condition condition;
    long counter = 0;
    bool done = false;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            ScopedLock lock(mutex);
            ++counter;
        }
        ScopedLock lock(mutex);
        done = true;
        (void)condition.signal();
    };
    mutex.lock();
    std::thread a(work);
    EXPECT_FALSE(tryLockElsewhere(mutex));
    while (!done) ASSERT_FALSE(condition.wait(mutex));
    mutex.unlock();
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
}

TEST(GlobalMutex, IsOneRecursiveMutex) {
    Mutex& global = globalMutex();
    EXPECT_EQ(&global, &globalMutex());
    EXPECT_TRUE(global.isRecursive());
    ScopedLock outer(global);
    ScopedLock inner(globalMutex());
    EXPECT_EQ(global.lockCount(), 2);
}

TEST(Condition, TimedWaitReportsTimeoutAndSignal) {
    Mutex mutex;
    Condition condition;
    mutex.lock();
    EXPECT_EQ(condition.timedWait(mutex, 10), Condition::kTimedOut);
    EXPECT_EQ(mutex.lockCount(), 1);  // held again on return

    // The signaller cannot take the mutex before the wait has released it.
    std::thread signaller([&] {
        ScopedLock lock(mutex);
        EXPECT_FALSE(condition.signal());
    });
    EXPECT_EQ(condition.timedWait(mutex, 10000), Condition::kSignalled);
    mutex.unlock();
    signaller.join();

    EXPECT_FALSE(condition.signal());  // no waiter: lost, not an error
}

TEST(Condition, WaitReturnsWhenSignalled) {
    Mutex mutex;
    Condition condition;
    bool ready = false;
    mutex.lock();
    std::thread signaller([&] {
        ScopedLock lock(mutex);
        ready = true;
        condition.signal();
    });
    while (!ready) ASSERT_FALSE(condition.wait(mutex));
    mutex.unlock();
    signaller.join();
}

namespace {

struct Job {
    std::atomic<int> runs{0};
    Mutex gate;
};

void runJob(void* argument) {
    Job* job = static_cast<Job*>(argument);
    ScopedLock lock(job->gate);
    ++job->runs;
}

}  // namespace

TEST(Thread, StartsOnceAndJoins) {
    Job job;
    Thread thread;
    EXPECT_FALSE(thread.start());  // no entry yet
    thread.setEntry(runJob, &job);
    job.gate.lock();  // keep the thread inside its entry
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.isRunning());
    EXPECT_TRUE(thread.start());  // already running: no second thread
    job.gate.unlock();
    thread.join();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(job.runs.load(), 1);
    thread.join();  // not running: nothing

    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_EQ(job.runs.load(), 2);
}

TEST(Thread, DestroyingARunningThreadDoesNotWait) {
    static Job job;  // outlives the detached thread
    job.gate.lock();
    {
        Thread thread;
        thread.setEntry(runJob, &job);
        ASSERT_TRUE(thread.start());
    }  // returns although the thread is still blocked
    EXPECT_EQ(job.runs.load(), 0);
    job.gate.unlock();
    for (int i = 0; i < 5000 && job.runs.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(job.runs.load(), 1);
}

namespace {

// Holds its thread inside the entry until released, and records the policy
// the thread saw itself running with.
struct SchedulingProbe {
    Mutex gate;
    std::atomic<int> policy{-1};
};

void probeScheduling(void* argument) {
    SchedulingProbe* probe = static_cast<SchedulingProbe*>(argument);
    ScopedLock lock(probe->gate);
    int policy = 0;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &policy, &param);
    probe->policy = policy;
}

}  // namespace

// Whether the system grants a real-time policy depends on its permissions;
// either way the answer is the policy the thread really runs with.
TEST(Thread, SchedulingReportsThePolicyInForce) {
    for (bool beforeStart : {true, false}) {
        SCOPED_TRACE(beforeStart ? "asked before the start" : "asked while running");
        SchedulingProbe probe;
        Thread thread;
        thread.setEntry(probeScheduling, &probe);
        probe.gate.lock();
        if (beforeStart) {
            EXPECT_EQ(thread.setScheduling(ThreadScheduling::kRealTime, 1000), ThreadScheduling::kDefault);
        }
        ASSERT_TRUE(thread.start());
        const ThreadScheduling used =
            beforeStart ? thread.scheduling() : thread.setScheduling(ThreadScheduling::kRealTime, -5);
        EXPECT_EQ(used, thread.scheduling());
        probe.gate.unlock();
        thread.join();
        EXPECT_EQ(probe.policy.load(), used == ThreadScheduling::kRealTime ? SCHED_FIFO : SCHED_OTHER);
        EXPECT_EQ(thread.scheduling(), ThreadScheduling::kDefault);  // not running
    }
    SchedulingProbe probe;
    Thread thread;
    thread.setEntry(probeScheduling, &probe);
    probe.gate.lock();
    ASSERT_TRUE(thread.start());
    thread.setScheduling(ThreadScheduling::kRealTime);
    EXPECT_EQ(thread.setScheduling(ThreadScheduling::kDefault), ThreadScheduling::kDefault);
    probe.gate.unlock();
    thread.join();
    EXPECT_EQ(probe.policy.load(), SCHED_OTHER);
}
