// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/render_profile.h"

namespace qndl {

constinit thread_local bool render_timing_detail::timingOn = true;

RenderProfile& renderProfile() noexcept {
    static RenderProfile profile;
    return profile;
}

ScopedRenderTiming::ScopedRenderTiming(bool on) noexcept : previous_(render_timing_detail::timingOn) {
    render_timing_detail::timingOn = on;
}

ScopedRenderTiming::~ScopedRenderTiming() { render_timing_detail::timingOn = previous_; }

}  // namespace qndl
