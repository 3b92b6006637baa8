// SPDX-License-Identifier: GPL-3.0-or-later
// JUCE's message-manager lock taken with a bounded attempt
// (`BoundedMessageLock`): a thread that is not the message thread asks for
// the lock and gives up after a timeout, so an offline render never
// deadlocks against a host whose message thread waits for that render.
// A watchdog thread of its own aborts the attempt when the time is up.
//
// Units: milliseconds.
// Threads: audio (enter and exit, on the thread that renders offline);
// message (construction and destruction).
// Failure: enter returns false when there is no message manager, when the
// time ran out or when JUCE gave up; the caller does its work later.
//
//     BoundedMessageLock lock;
//     if (lock.enter(20)) { work(); lock.exit(); }
#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qndl {

class BoundedMessageLock : private juce::Thread {
public:
    BoundedMessageLock();
    ~BoundedMessageLock() override;

    // True when the calling thread now holds the message manager's lock
    // (or is the message thread); pair with exit().
    [[nodiscard]] bool enter(int timeoutMilliseconds);
    void exit();

private:
    void run() override;

    juce::MessageManager::Lock lock_;
    // The attempt in progress, for the watchdog: its number, whether it
    // still runs and when it must give up.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t attempt_ = 0;
    bool attempting_ = false;
    bool quit_ = false;
    std::chrono::steady_clock::time_point deadline_;
    bool held_ = false;
};

}  // namespace qndl
