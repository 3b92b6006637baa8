// SPDX-License-Identifier: GPL-3.0-or-later
// The engine settings of an instance: rates, polyphony, block size and the
// processor options. Not part of a preset.
#pragma once

#include <cstdint>
#include <string>

namespace qndl {

struct EngineSettings {
    enum : int32_t {
        kPolyphonyAutoOptimistic = 8888,
        kPolyphonyAutoPessimistic = 8889,
    };

    int32_t requestedEngineRate = 44100;  // Hz
    int32_t polyphony = 48;               // 2..256 or one of the automatic modes
    float hostSampleRate = 44100.0f;      // Hz, as the host last reported it
    int32_t hostOutputChannels = -1;      // -1 until the host reports
    int32_t cpuOverloadDetection = 1;     // non-zero: on
    int32_t groupRendering = 1;           // 0: no microphone renderers
    int32_t blockSize = 64;               // engine frames per internal block
    std::string text;                     // free text, carried and copied
    int32_t multicore = 1;                // non-zero: on

    bool operator==(const EngineSettings& other) const = default;

    // The index 0..5 of the host:engine rate ratio in force for these
    // settings (params/engine/rate_ratios.h).
    static int rateRatioIndex(const EngineSettings& settings);
};

}  // namespace qndl
