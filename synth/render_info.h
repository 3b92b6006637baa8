// SPDX-License-Identifier: GPL-3.0-or-later
// The render information the plug-in core passes with every host block
// (`RenderInfo`): the host's transport position and whether it renders in
// real time. When the host offers no position the core fills: stopped, not
// recording, 120 bpm, 4/4, time 0.
// Threads: audio (a value copied into each render call)
#pragma once

#include <cstdint>

namespace qndl {

struct RenderInfo {
    bool realTime = true;  // false while the host renders offline
    bool transportRunning = false;
    bool recording = false;
    float tempo = 120.0f;  // beats per minute
    std::int32_t timeSigNumerator = 4;
    std::int32_t timeSigDenominator = 4;
    float hostTimeSeconds = 0.0f;
};

}  // namespace qndl
