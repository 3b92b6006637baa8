// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/load_control.h"

#include "params/engine/engine_settings.h"
#include "synth/render_profile.h"
#include "synth/synth_manager.h"
#include "synth/voice_allocator.h"

#include <algorithm>

namespace qndl {

namespace load_control {
// Measures how much of a block's duration its rendering took and sheds voices when that stays too
// high. controlLoad compares the load with the threshold chosen here to steal some voices, and
// separately counts overload time until it stops them all. The performance index is computed apart
// from this, from the render profile's totals.
float stealThreshold(int autoPolyphony) noexcept {
    if (autoPolyphony == 0) return 0.0f;
    return autoPolyphony == EngineSettings::kPolyphonyAutoPessimistic ? kPessimisticThreshold : kOptimisticThreshold;
}
}  // namespace load_control

void SynthManager::controlLoad(double elapsed, unsigned n, bool realTime) noexcept {
    // 256 frames at 48000 Hz last 5.33 ms, so 4 ms of rendering is a load of 0.75. n must not be
    // 0.
    const float load = static_cast<float>(elapsed / (static_cast<double>(n) / hostRate_));
    if (loadSamples_ != 0) {
        loadMax_ = std::max(loadMax_, load);
        loadMin_ = std::min(loadMin_, load);
    } else {
        loadMax_ = loadMin_ = load;
    }
    loadSamples_ += n;
    if (!realTime) return;

    if (limits_.autoPolyphony != 0 && load > load_control::stealThreshold(limits_.autoPolyphony)) {
        // The countdown runs only in blocks above the threshold and stops at 0, so subtraction
        // cannot wrap.
        stealCountdown_ -= std::min(stealCountdown_, n);
        if (stealCountdown_ == 0) {
            const unsigned steals = pool_.inUseCount() / load_control::kStealDivisor;
            for (unsigned i = 0; i < steals; ++i) stealOneVoice();
            stealCountdown_ =
                static_cast<std::uint32_t>(std::max(0.0f, load_control::kStealIntervalSeconds * engineRate_));
        }
    }
    // Overload drains at a tenth of the rate it builds up: a block of 256 adds 256 or takes off
    // 25.
    if (load > load_control::kOverloadLoad)
        overloadCount_ += n;
    else
        overloadCount_ -= std::min(overloadCount_, n / 10);
    if (overloadDetection_ && static_cast<float>(overloadCount_) > load_control::kOverloadSeconds * engineRate_) {
        stopAllVoices();
        overloadCount_ = 0;
        overloadMute_ = static_cast<std::uint32_t>(std::max(0.0f, load_control::kOverloadMuteSeconds * engineRate_));
    }
}

float computePerformanceIndex() {
    const RenderProfile& profile = renderProfile();
    double voiceSeconds = profile.voicesAudioThread.stopwatch.totalSeconds();
    std::uint64_t voiceOperations = profile.voicesAudioThread.operations.value();
    for (const SynthStats& worker : profile.voicesWorker) {
        voiceSeconds += worker.stopwatch.totalSeconds();
        voiceOperations += worker.operations.value();
    }
    const double bankSeconds = profile.resonanceBank.stopwatch.totalSeconds();
    if (voiceSeconds <= load_control::kPerformanceIndexMinimumSeconds ||
        bankSeconds <= load_control::kPerformanceIndexMinimumSeconds)
        return 0.0f;
    // Times are summed over the threads, so this is a rate per thread. 1e9 voice operations in 2 s
    // give 1000, 5e8 bank operations in 1 s give 500, and the index is 3.
    const double voiceRate = 2e-6 * static_cast<double>(voiceOperations) / voiceSeconds;
    const double bankRate = 1e-6 * static_cast<double>(profile.resonanceBank.operations.value()) / bankSeconds;
    return static_cast<float>(0.002 * (voiceRate + bankRate));
}

}  // namespace qndl
