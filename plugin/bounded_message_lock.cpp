// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/bounded_message_lock.h"

namespace qndl {

BoundedMessageLock::BoundedMessageLock() : juce::Thread("message lock watchdog") {}

BoundedMessageLock::~BoundedMessageLock() {
    signalThreadShouldExit();
    armed_.signal();
    stopThread(1000);
}

bool BoundedMessageLock::enter(int timeoutMilliseconds) {
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr) return false;
    held_ = false;
    if (manager->currentThreadHasLockedMessageManager()) return true;
    if (!isThreadRunning()) startThread();
    timeout_.store(timeoutMilliseconds, std::memory_order_relaxed);
    finished_.reset();
    armed_.signal();
    held_ = lock_.tryEnter();
    finished_.signal();
    return held_;
}

void BoundedMessageLock::exit() {
    if (held_) lock_.exit();
    held_ = false;
}

void BoundedMessageLock::run() {
    while (!threadShouldExit()) {
        armed_.wait(-1);
        if (threadShouldExit()) return;
        // The attempt either ends by itself or is aborted when time is up.
        if (!finished_.wait(timeout_.load(std::memory_order_relaxed))) {
            lock_.abort();
            finished_.wait(-1);
        }
    }
}

}  // namespace qndl
