// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
