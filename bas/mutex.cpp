// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/mutex.h"

#include "bas/notices.h"

#include <cerrno>
#include <ctime>
#include <mutex>

namespace qndl {

Mutex::Mutex() : Mutex(false) {}

Mutex::Mutex(bool recursive) : recursive_(recursive) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
    valid_ = pthread_mutex_init(&mutex_, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() {
    if (valid_) pthread_mutex_destroy(&mutex_);
}

void Mutex::lock() {
    pthread_mutex_lock(&mutex_);
    count_.fetch_add(1, std::memory_order_relaxed);
}

bool Mutex::tryLock() {
    if (pthread_mutex_trylock(&mutex_) != 0) return false;
    count_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void Mutex::unlock() {
    QNDL_SPEC_ASSERT("bas/mutex", 157, count_.load(std::memory_order_relaxed) > 0);
    count_.fetch_sub(1, std::memory_order_relaxed);
    pthread_mutex_unlock(&mutex_);
}

namespace {

Mutex* gGlobalMutex = nullptr;
std::once_flag gGlobalMutexOnce;

}  // namespace

Mutex& globalMutex() {
    std::call_once(gGlobalMutexOnce, [] { gGlobalMutex = new Mutex(true); });
    QNDL_SPEC_ASSERT("bas/mutex", 177, gGlobalMutex != nullptr && gGlobalMutex->isValid());
    return *gGlobalMutex;
}

Condition::Condition() {
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    valid_ = pthread_cond_init(&condition_, &attributes) == 0;
    pthread_condattr_destroy(&attributes);
}

Condition::~Condition() {
    if (valid_) pthread_cond_destroy(&condition_);
}

bool Condition::wait(Mutex& mutex) {
    if (!valid_) return true;
    return pthread_cond_wait(&condition_, &mutex.mutex_) != 0;
}

int Condition::timedWait(Mutex& mutex, int milliseconds) {
    if (!valid_) return kError;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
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
    const ThreadStart s = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    s.entry(s.argument);
    return nullptr;
}

}  // namespace

Thread::~Thread() {
    if (running_.load()) pthread_detach(thread_);
}

void Thread::setEntry(Entry entry, void* argument) {
    entry_ = entry;
    argument_ = argument;
}

bool Thread::start() {
    if (running_.load()) return true;
    if (entry_ == nullptr) return false;
    ThreadStart* start = new ThreadStart{entry_, argument_};
    if (pthread_create(&thread_, nullptr, runEntry, start) != 0) {
        delete start;
        return false;
    }
    running_.store(true, std::memory_order_release);
    return true;
}

void Thread::join() {
    if (!running_.load()) return;
    pthread_join(thread_, nullptr);
    running_.store(false, std::memory_order_release);
}

}  // namespace qndl
