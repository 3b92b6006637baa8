// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/render_profile.h"

namespace qndl {

namespace {
// Holds the process-wide render record and each thread's timing switch; the scoped guard saves the
// old value, so nested scopes restore correctly.
thread_local bool timingOn = true;
}  // namespace

RenderProfile& renderProfile() noexcept {
    static RenderProfile profile;
    return profile;
}

bool renderTimingOn() noexcept { return timingOn; }

ScopedRenderTiming::ScopedRenderTiming(bool on) noexcept : previous_(timingOn) { timingOn = on; }

ScopedRenderTiming::~ScopedRenderTiming() { timingOn = previous_; }

}  // namespace qndl
