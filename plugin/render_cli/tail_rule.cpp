// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/tail_rule.h"

#include <algorithm>
#include <cmath>

namespace qndl {

// Finds the sample where a render ends by counting quiet samples in a row from the last event on.
// Seconds become sample counts once, here: at 44100 Hz the 0.5 s of silence is 22050 samples.
// consume() carries the run from block to block, so blocks must come in order.
TailRule::TailRule(int64_t lastEventSample, double sampleRate, double maxTailSeconds) noexcept
    : lastEvent_(lastEventSample < 0 ? 0 : lastEventSample),
      limit_(lastEvent_ + std::llround(maxTailSeconds * sampleRate)),
      quietNeeded_(std::llround(kTailSilenceSeconds * sampleRate)) {}

int TailRule::consume(const float* const* channels, int numChannels, int64_t start, int numSamples) noexcept {
    if (finished_) {
        return 0;
    }
    // Samples before the last event and before the limit end nothing: skip
    // them (the whole block, until the tail).
    const int64_t skipTo = std::min(lastEvent_, limit_) - start;
    const int first = static_cast<int>(std::clamp<int64_t>(skipTo, 0, numSamples));
    for (int i = first; i < numSamples; ++i) {
        const int64_t s = start + i;
        // Tested before loudness, so a tail of 0 keeps nothing from the last event on: with both
        // at 1000, a block starting at 900 keeps 100 samples.
        if (s >= limit_) {
            finished_ = true;
            end_ = limit_;
            return i;
        }
        if (s < lastEvent_) {
            continue;
        }
        bool quiet = true;
        for (int c = 0; c < numChannels && quiet; ++c) {
            quiet = std::fabs(channels[c][i]) < kTailSilenceLevel;  // false for NaN
        }
        quietRun_ = quiet ? quietRun_ + 1 : 0;
        if (quietRun_ >= quietNeeded_) {
            finished_ = true;
            // The sample that completes the run still belongs to the render, hence the + 1.
            end_ = s + 1;
            return i + 1;
        }
    }
    return numSamples;
}

}  // namespace qndl
