// SPDX-License-Identifier: GPL-3.0-or-later
// The role of the calling thread, set by each thread on entry, and a
// debug-build check of it:
//     setCurrentThreadRole(ThreadRole::kAudio);     // first thing in the callback
//     QNDL_EXPECT_THREAD(kAudio);                   // in code only that role runs
// A thread that never set a role is kOther. In release builds (NDEBUG) the
// check compiles to nothing; in debug builds a wrong role is a broken
// invariant. The roles: the host's message thread (editor, timers,
// preparation), the host's audio thread (rendering, real-time MIDI), the
// engine's model-update thread, the synthesis worker, and any other.
//
// Threads: any (each thread reads and writes only its own role).
#pragma once

namespace qndl {

enum class ThreadRole { kOther, kMessage, kAudio, kModelUpdate, kWorker };

void setCurrentThreadRole(ThreadRole role) noexcept;
ThreadRole currentThreadRole() noexcept;
const char* threadRoleName(ThreadRole role) noexcept;

// Sets a role for the life of a scope and restores the previous one (a host
// may call the audio callback on a thread that also does other work).
class ScopedThreadRole {
public:
    explicit ScopedThreadRole(ThreadRole role) noexcept : previous_(currentThreadRole()) { setCurrentThreadRole(role); }
    ~ScopedThreadRole() { setCurrentThreadRole(previous_); }
    ScopedThreadRole(const ScopedThreadRole&) = delete;
    ScopedThreadRole& operator=(const ScopedThreadRole&) = delete;

private:
    ThreadRole previous_;
};

[[noreturn]] void threadRoleMismatch(const char* file, unsigned line, ThreadRole expected) noexcept;

}  // namespace qndl

#ifdef NDEBUG
#define QNDL_EXPECT_THREAD(role) static_cast<void>(0)
#else
#define QNDL_EXPECT_THREAD(role)                                                      \
    ((::qndl::currentThreadRole() == ::qndl::ThreadRole::role)                        \
         ? static_cast<void>(0)                                                       \
         : ::qndl::threadRoleMismatch(__FILE__, __LINE__, ::qndl::ThreadRole::role))
#endif
