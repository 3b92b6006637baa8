// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/thread_role.h"

#include "bas/notices.h"

#include <cstdio>

namespace qndl {
namespace {

// Keeps one role per thread in thread-local storage, so a thread sets and reads its own without a
// lock; a mismatch is turned into an assertion text that names both roles.
thread_local ThreadRole tRole = ThreadRole::kOther;

}  // namespace

void setCurrentThreadRole(ThreadRole role) noexcept { tRole = role; }

ThreadRole currentThreadRole() noexcept { return tRole; }

const char* threadRoleName(ThreadRole role) noexcept {
    switch (role) {
    case ThreadRole::kMessage: return "message";
    case ThreadRole::kAudio: return "audio";
    case ThreadRole::kModelUpdate: return "model-update";
    case ThreadRole::kWorker: return "worker";
    case ThreadRole::kOther: break;
    }
    return "other";
}

void threadRoleMismatch(const char* file, unsigned line, ThreadRole expected) noexcept {
    char expression[96];
    // The longest text, with model-update in both places, is 52 characters, so it fits the buffer.
    std::snprintf(expression, sizeof expression, "thread role %s (this thread: %s)", threadRoleName(expected),
                  threadRoleName(currentThreadRole()));
    assertionFailure(file, line, expression);
}

}  // namespace qndl
