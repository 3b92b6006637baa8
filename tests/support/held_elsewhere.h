// SPDX-License-Identifier: GPL-3.0-or-later
// `HeldElsewhere`: holds a mutex on a thread of its own from construction
// until release() or destruction, as another thread of the program would.
//
// Threads: the test's thread (construction, release, destruction).
#pragma once

#include "bas/mutex.h"

#include <atomic>
#include <thread>

namespace qndl::test {

class HeldElsewhere {
public:
    explicit HeldElsewhere(Mutex& mutex)
        : thread_([this, &mutex] {
              mutex.lock();
              held_ = true;
              while (!release_) std::this_thread::yield();
              mutex.unlock();
          }) {
        while (!held_) std::this_thread::yield();
    }
    void release() { release_ = true; }
    ~HeldElsewhere() {
        release_ = true;
        thread_.join();
    }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

}  // namespace qndl::test
