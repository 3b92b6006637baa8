// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/mutex.h"

#include "bas/notices.h"

#include <cerrno>
#include <ctime>
#include <mutex>
#include <new>
#include <sched.h>

namespace qndl {
namespace {

constexpr const char* kAssertSource = "bas/mutex";

#ifndef NDEBUG
// The ranked locks the calling thread holds, in the order taken; one entry
// per lock() or successful tryLock(), so a recursive mutex may appear more
// than once. Plain storage: no constructor, no allocation.
struct HeldLocks {
    static constexpr int kCapacity = 64;
    struct Entry {
        const Mutex* mutex;
        LockRank rank;
    };
    Entry entry[kCapacity];
    int count;
};
// Thread-local storage starts zeroed, so count is 0 in each new thread without a constructor.
thread_local HeldLocks tHeldLocks;

// True when the thread may take the mutex: it holds it already, or it holds
// no lock of a higher rank.
bool noHigherRankHeld(const Mutex* mutex) {
    const HeldLocks& held = tHeldLocks;
    bool higher = false;
    for (int i = 0; i < held.count; ++i) {
        // A match wins over any higher rank seen so far. Holding one lock of rank 400 and one of
        // rank 500, a thread may take the first again, but not a different lock of rank 400.
        if (held.entry[i].mutex == mutex) return true;
        if (held.entry[i].rank > mutex->rank()) higher = true;
    }
    return !higher;
}

void noteTaken(const Mutex* mutex) {
    HeldLocks& held = tHeldLocks;
    QNDL_ASSERT(held.count < HeldLocks::kCapacity);
    held.entry[held.count++] = {mutex, mutex->rank()};
}

// Searches from the newest entry, so a recursive mutex loses its latest lock and keeps the outer
// ones. The later entries move down by one, which allows locks to be released in any order. A
// mutex that is not in the list changes nothing.
void noteReleased(const Mutex* mutex) {
    HeldLocks& held = tHeldLocks;
    for (int i = held.count - 1; i >= 0; --i) {
        if (held.entry[i].mutex != mutex) continue;
        for (int j = i + 1; j < held.count; ++j) held.entry[j - 1] = held.entry[j];
        --held.count;
        return;
    }
}
#endif

}  // namespace

Mutex::Mutex() : Mutex(false) {}

Mutex::Mutex(bool recursive) : Mutex(recursive, LockRank::kNone) {}

Mutex::Mutex(bool recursive, LockRank rank) : Mutex(recursive, rank, Protocol::kPlain) {}

Mutex::Mutex(bool recursive, LockRank rank, Protocol protocol) : recursive_(recursive), rank_(rank) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
    if (protocol == Protocol::kPriorityInheritance &&
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT) == 0) {
        // The attribute can be accepted and the creation still fail. valid_ then stays false, and
        // the block below tries again without inheritance.
        inheritsPriority_ = pthread_mutex_init(&mutex_, &attributes) == 0;
        valid_ = inheritsPriority_;
    }
    if (!valid_) {
        // No priority inheritance asked for, or the system refused it.
        (void)pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
        valid_ = pthread_mutex_init(&mutex_, &attributes) == 0;
    }
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() {
    // Only a mutex that was really created may be destroyed.
    if (valid_) pthread_mutex_destroy(&mutex_);
}

void Mutex::lock() {
#ifndef NDEBUG
    // The check comes before the wait, so a wrong order is caught even when the wait itself would
    // never end.
    if (rank_ != LockRank::kNone) QNDL_ASSERT(noHigherRankHeld(this));
#endif
    pthread_mutex_lock(&mutex_);
    // Counted once the mutex is held, and once for each nested lock of a recursive mutex. Relaxed
    // order is enough because the mutex itself orders the data it guards.
    count_.fetch_add(1, std::memory_order_relaxed);
#ifndef NDEBUG
    if (rank_ != LockRank::kNone) noteTaken(this);
#endif
}

bool Mutex::tryLock() {
#ifndef NDEBUG
    if (rank_ != LockRank::kNone) QNDL_ASSERT(noHigherRankHeld(this));
#endif
    // On failure nothing has been counted or noted, so the caller must not call unlock().
    if (pthread_mutex_trylock(&mutex_) != 0) return false;
    count_.fetch_add(1, std::memory_order_relaxed);
#ifndef NDEBUG
    if (rank_ != LockRank::kNone) noteTaken(this);
#endif
    return true;
}

void Mutex::unlock() {
    QNDL_SPEC_ASSERT(kAssertSource, 157, count_.load(std::memory_order_relaxed) > 0);
#ifndef NDEBUG
    // The record and the count are taken back while the mutex is still held. After
    // pthread_mutex_unlock another thread may own the mutex, or may even have destroyed it.
    if (rank_ != LockRank::kNone) noteReleased(this);
#endif
    count_.fetch_sub(1, std::memory_order_relaxed);
    pthread_mutex_unlock(&mutex_);
}

namespace {

Mutex* gGlobalMutex = nullptr;
std::once_flag gGlobalMutexOnce;
// The process-wide mutex is never destroyed (code may lock it while static
// objects go away). It lives in static storage, not on the heap, so that a
// plug-in whose module a host unloads leaves no unreachable block behind.
alignas(Mutex) unsigned char gGlobalMutexStorage[sizeof(Mutex)];

}  // namespace

Mutex& globalMutex() {
    // call_once lets one thread build the mutex while others that arrive meanwhile wait for it.
    // The object is placed in static storage, so it must never be passed to delete.
    std::call_once(gGlobalMutexOnce, [] { gGlobalMutex = new (gGlobalMutexStorage) Mutex(true, LockRank::kGlobal); });
    QNDL_ASSERT(gGlobalMutex != nullptr && gGlobalMutex->isValid());
    return *gGlobalMutex;
}

Condition::Condition() {
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // timedWait() computes its deadline from this same clock; the two must be changed together, or
    // deadlines would be measured against another time base.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    valid_ = pthread_cond_init(&condition_, &attributes) == 0;
    pthread_condattr_destroy(&attributes);
}

Condition::~Condition() {
    if (valid_) pthread_cond_destroy(&condition_);
}

// The caller must hold the mutex and test its own condition in a loop, since POSIX allows a wait
// to return without a signal. The wait works on the pthread mutex directly, so count_ and the
// debug list still show the mutex as held by the waiting thread.
bool Condition::wait(Mutex& mutex) {
    if (!valid_) return true;
    return pthread_cond_wait(&condition_, &mutex.mutex_) != 0;
}

int Condition::timedWait(Mutex& mutex, int milliseconds) {
    if (!valid_) return kError;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // A negative time counts as 0. The sum is split because tv_nsec must stay below one second:
    // 900000000 ns plus 250 ms is 1150000000, which carries 1 second and leaves 150000000 ns.
    const long long total = deadline.tv_nsec + static_cast<long long>(milliseconds < 0 ? 0 : milliseconds) * 1000000LL;
    deadline.tv_sec += static_cast<time_t>(total / 1000000000LL);
    deadline.tv_nsec = static_cast<long>(total % 1000000000LL);
    const int result = pthread_cond_timedwait(&condition_, &mutex.mutex_, &deadline);
    if (result == 0) return kSignalled;
    return result == ETIMEDOUT ? kTimedOut : kError;
}

bool Condition::signal() { return !valid_ || pthread_cond_signal(&condition_) != 0; }

bool Condition::broadcast() { return !valid_ || pthread_cond_broadcast(&condition_) != 0; }

namespace {

struct ThreadStart {
    Thread::Entry entry;
    void* argument;
};

// The start record belongs to the new thread, so a Thread destroyed right
// after start() leaves nothing dangling behind.
void* runEntry(void* start) {
    // The record is copied and freed before the entry function runs, so it does not leak even if
    // that function ends the thread without returning.
    const ThreadStart s = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    s.entry(s.argument);
    return nullptr;
}

}  // namespace

Thread::~Thread() {
    // join() clears running_, so only a thread that was not joined is detached here; its resources
    // are then released when it ends.
    if (running_.load()) pthread_detach(thread_);
}

// start() copies both values for the new thread, so a change made while it runs counts only from
// the next start.
void Thread::setEntry(Entry entry, void* argument) {
    entry_ = entry;
    argument_ = argument;
}

bool Thread::start() {
    // running_ stays set until join(), even when the entry function has already returned. A
    // finished thread must therefore be joined before it can be started again.
    if (running_.load()) return true;
    if (entry_ == nullptr) return false;
    ThreadStart* start = new ThreadStart{entry_, argument_};
    if (pthread_create(&thread_, nullptr, runEntry, start) != 0) {
        // No thread took over the record, so it is still owned here.
        delete start;
        return false;
    }
    // Set only after pthread_create has filled in thread_, which join(), the destructor and
    // applyScheduling() use once they see the flag.
    running_.store(true, std::memory_order_release);
    if (wanted_.load(std::memory_order_relaxed) != ThreadScheduling::kDefault) applyScheduling();
    return true;
}

void Thread::join() {
    if (!running_.load()) return;
    pthread_join(thread_, nullptr);
    running_.store(false, std::memory_order_release);
    // Only the policy in force is reset; wanted_ keeps the request, so the next start() applies it
    // again.
    scheduling_.store(ThreadScheduling::kDefault, std::memory_order_relaxed);
}

ThreadScheduling Thread::setScheduling(ThreadScheduling wanted, int realTimePriority) {
    // The request is stored whether or not the thread runs; start() picks it up later.
    wanted_.store(wanted, std::memory_order_relaxed);
    realTimePriority_.store(realTimePriority, std::memory_order_relaxed);
    if (running_.load()) applyScheduling();
    return scheduling_.load(std::memory_order_relaxed);
}

void Thread::applyScheduling() {
    if (wanted_.load(std::memory_order_relaxed) == ThreadScheduling::kRealTime) {
        const int lowest = sched_get_priority_min(SCHED_FIFO);
        const int highest = sched_get_priority_max(SCHED_FIFO);
        const int priority = realTimePriority_.load(std::memory_order_relaxed);
        sched_param param{};
        // Clamped to the system's range: with limits 1 and 99, a request of 120 becomes 99 and one
        // of 0 becomes 1.
        param.sched_priority = priority < lowest ? lowest : (priority > highest ? highest : priority);
        // The range functions return -1 on failure, which the first test catches. Whenever a
        // real-time request fails here, control goes on to the default policy below.
        if (lowest >= 0 && highest >= lowest && pthread_setschedparam(thread_, SCHED_FIFO, &param) == 0) {
            scheduling_.store(ThreadScheduling::kRealTime, std::memory_order_relaxed);
            return;
        }
    }
    // Reached by a default request and by a refused real-time one. SCHED_OTHER takes only priority
    // 0 on Linux.
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(thread_, SCHED_OTHER, &param);  // already so unless it was real-time
    scheduling_.store(ThreadScheduling::kDefault, std::memory_order_relaxed);
}

}  // namespace qndl
