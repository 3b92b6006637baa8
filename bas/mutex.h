// SPDX-License-Identifier: GPL-3.0-or-later
// Mutexes, condition variables and threads over POSIX threads.
#pragma once

#include "bas/lock_rank.h"

#include <atomic>
#include <pthread.h>

namespace qndl {

// A POSIX mutex that counts its locks. Unlocking a mutex whose count is 0
// is a broken invariant ("bas/mutex" line 157). A mutex may carry a rank
// (bas/lock_rank.h): in debug builds lock() and tryLock() then assert that
// the calling thread holds no ranked lock of a higher rank; release builds
// check nothing. Without a rank (kNone) a mutex takes no part in the check.
//
// Threads: any (one thread holds it at a time; lockCount is an atomic).
class Mutex {
public:
    Mutex();                         // not recursive
    explicit Mutex(bool recursive);  // recursive when the flag is set
    Mutex(bool recursive, LockRank rank);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    // Takes the mutex only when that needs no waiting; never blocks.
    [[nodiscard]] bool tryLock();
    void unlock();

    int lockCount() const { return count_.load(std::memory_order_relaxed); }
    bool isRecursive() const { return recursive_; }
    LockRank rank() const { return rank_; }
    // False when the system could not create the mutex.
    bool isValid() const { return valid_; }
    // True when a thread holding the mutex runs at the priority of the
    // highest thread waiting for it (see PriorityMutex).
    bool inheritsPriority() const { return inheritsPriority_; }

protected:
    enum class Protocol { kPlain, kPriorityInheritance };
    // Asks the system for priority inheritance; where it refuses, the mutex
    // is a plain one (inheritsPriority() false).
    Mutex(bool recursive, LockRank rank, Protocol protocol);

private:
    friend class Condition;
    pthread_mutex_t mutex_;
    std::atomic<int> count_{0};
    bool recursive_ = false;
    bool valid_ = false;
    bool inheritsPriority_ = false;
    LockRank rank_ = LockRank::kNone;
};

// A non-recursive mutex with priority inheritance: while a thread of higher
// priority waits for it, the holder runs at that priority. So a real-time
// thread that must wait for a lower one (the audio thread for the synthesis
// worker finishing a voice block) waits only for the work under the lock,
// never for a third thread of middle priority that took the processor from
// the holder. Uncontended lock and unlock stay in user space (no system
// call). Where the system offers no priority inheritance it behaves as a
// plain Mutex (inheritsPriority() false). Conditions work with it as with a
// Mutex.
//
// Threads: any (one thread holds it at a time); meant for locks a real-time
// thread may wait for while a thread of lower priority holds them.
class PriorityMutex final : public Mutex {
public:
    explicit PriorityMutex(LockRank rank = LockRank::kNone) : Mutex(false, rank, Protocol::kPriorityInheritance) {}
};

// Holds a mutex for the life of the object.
class ScopedLock {
public:
    explicit ScopedLock(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
    ~ScopedLock() { mutex_.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Mutex& mutex_;
};

// The process-wide recursive mutex under which shared singletons are made
// and released; created once on first use ("bas/mutex" line 177 when the
// system cannot create it). Its rank is LockRank::kGlobal.
Mutex& globalMutex();

// A condition variable used with a Mutex the caller holds. Deadlines run on
// the monotonic clock, so setting the time of day does not stretch a wait.
class Condition {
public:
    static constexpr int kSignalled = 0;
    static constexpr int kError = 1;
    static constexpr int kTimedOut = 3;

    Condition();
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    // Releases the mutex while waiting for a signal; true on error.
    [[nodiscard]] bool wait(Mutex& mutex);
    // The same for at most the given time: kSignalled, kTimedOut or kError.
    int timedWait(Mutex& mutex, int milliseconds);
    // Wakes one waiting thread (a signal with no waiter is lost); true on error.
    bool signal();
    // Wakes every waiting thread; true on error.
    bool broadcast();

private:
    pthread_cond_t condition_;
    bool valid_ = false;
};

// How the system schedules a thread: the default time-sharing policy, or a
// real-time (first-in, first-out) policy at a fixed priority.
enum class ThreadScheduling { kDefault, kRealTime };

// A thread handle with an entry function and one argument. Destroying a
// running Thread does not wait for it: the thread is detached and runs on.
//
// Threads: the thread that owns the handle (message or model-update);
// setScheduling and scheduling also from the running thread itself (the
// policy asked for and the one in force are atomics).
class Thread {
public:
    using Entry = void (*)(void* argument);
    // The real-time priority asked for unless the caller gives one; clamped
    // to the system's range.
    static constexpr int kDefaultRealTimePriority = 70;

    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void setEntry(Entry entry, void* argument);
    // Creates the thread unless it is already running or has no entry;
    // true when the thread runs afterwards.
    [[nodiscard]] bool start();
    // Waits for a running thread to end, then clears the running state.
    void join();
    bool isRunning() const { return running_.load(std::memory_order_acquire); }

    // Asks for a scheduling policy: at once for a running thread, else when
    // it starts. A real-time request that the system refuses (no permission,
    // no real-time budget) leaves the thread on the default policy; that is
    // never an error. Gives the policy in force (kDefault before the start).
    ThreadScheduling setScheduling(ThreadScheduling wanted, int realTimePriority = kDefaultRealTimePriority);
    // The policy the thread runs with; kDefault while it is not running.
    ThreadScheduling scheduling() const { return scheduling_.load(std::memory_order_relaxed); }

private:
    void applyScheduling();

    Entry entry_ = nullptr;
    void* argument_ = nullptr;
    std::atomic<ThreadScheduling> wanted_{ThreadScheduling::kDefault};
    std::atomic<int> realTimePriority_{kDefaultRealTimePriority};
    std::atomic<ThreadScheduling> scheduling_{ThreadScheduling::kDefault};
    pthread_t thread_{};
    std::atomic<bool> running_{false};
};

}  // namespace qndl
