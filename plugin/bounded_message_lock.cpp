// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/bounded_message_lock.h"

namespace qndl {

// Bounds the wait for JUCE's message lock with a watchdog thread. enter() publishes a numbered
// attempt and its deadline under mutex_, then blocks in tryEnter(); run() aborts that wait if the
// deadline passes first. held_ stays outside the mutex, for enter() and exit() alone.
BoundedMessageLock::BoundedMessageLock() : juce::Thread("message lock watchdog") {}

BoundedMessageLock::~BoundedMessageLock() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    stopThread(1000);
}

bool BoundedMessageLock::enter(int timeoutMilliseconds) {
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr) return false;
    held_ = false;
    // held_ stays false here, so exit() does not release a lock this object never took.
    if (manager->currentThreadHasLockedMessageManager()) return true;
    if (!isThreadRunning()) startThread();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++attempt_;
        attempting_ = true;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    }
    changed_.notify_all();
    held_ = lock_.tryEnter();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        attempting_ = false;
    }
    changed_.notify_all();
    return held_;
}

void BoundedMessageLock::exit() {
    if (held_) lock_.exit();
    held_ = false;
}

void BoundedMessageLock::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        changed_.wait(lock, [this] { return quit_ || attempting_; });
        if (quit_) return;
        // The number tells this attempt from a next one that starts before the watchdog wakes.
        const std::uint64_t attempt = attempt_;
        const auto over = [this, attempt] { return quit_ || !attempting_ || attempt_ != attempt; };
        // Time is up while that attempt still waits: make JUCE give up.
        if (!changed_.wait_until(lock, deadline_, over)) lock_.abort();
        // Without this wait the loop would abort the same attempt repeatedly.
        changed_.wait(lock, over);
    }
}

}  // namespace qndl
