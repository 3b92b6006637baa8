// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/environment_init.h"

#include "bas/byte_order.h"
#include "bas/cpu_info.h"

#include <atomic>
#include <mutex>

namespace qndl {
namespace {

// Runs the start-up steps once under a once-flag, byte order before processor detection, and then
// publishes completion through an atomic flag.
std::once_flag gInitOnce;
std::atomic<bool> gInitialized{false};

}  // namespace

void environmentInit() {
    std::call_once(gInitOnce, [] {
        setLittleEndian(hostIsLittleEndian());
        detectCpu();
        // Set last, so a true result means both steps have finished.
        gInitialized.store(true, std::memory_order_release);
    });
}

bool environmentInitialized() { return gInitialized.load(std::memory_order_acquire); }

}  // namespace qndl
