// SPDX-License-Identifier: GPL-3.0-or-later
// The resampling stage from the engine rate to the host rate
// (`HostRateResampler`): a polyphase Kaiser-windowed low pass that makes P
// outputs of every input frame and keeps every Q-th, for the host:engine
// ratios P:Q of the engine (3:2, 2:1, 3:1, 4:1, 5:1; 1:1 passes nothing
// through here). The history of each channel runs on across blocks.
//
// Units: frames. One block of B engine frames gives B x P / Q host frames.
//
// Threads: model-update (configure, may allocate); audio (no lock, no allocation)
//
// Failure: an engine part that is not below the host part is a broken
// invariant ("manager" 124), and so are block lengths that do not match the
// ratio ("manager" 132, 138).
//
//     HostRateResampler resampler;  resampler.configure(3, 2, 2, 64);
//     resampler.process(engineRateChunk, hostRateChunk);   // 64 -> 96 frames
//     resampler.clear();                                   // history to silence
#pragma once

#include "dsp/simd_vector.h"

#include <vector>

namespace qndl {

class SampleChunk;

class HostRateResampler {
public:
    // Redesigns only when P, Q or the channel count change; the
    // intermediate buffer follows the block size.
    void configure(int hostPart, int enginePart, int channels, int blockSize);
    void clear() noexcept;

    void process(const SampleChunk& in, SampleChunk& out) noexcept;

    int hostPart() const noexcept { return p_; }
    int enginePart() const noexcept { return q_; }
    int tapsPerPhase() const noexcept { return taps_; }
    // The filter's delay in host frames.
    double latency() const noexcept;

private:
    // P outputs of the newest input of one channel.
    void upsample(const float* history, float* out) const noexcept;

    int p_ = 1;
    int q_ = 1;
    int channels_ = 0;
    int taps_ = 0;
    std::vector<float> coefficients_;  // phase-major: phase l holds h[k P + l], k = 0..T-1
    std::vector<std::vector<float>> histories_;  // doubled rings of T samples
    std::vector<int> positions_;
    std::vector<float> intermediate_;  // P x B when Q is not 1
};

}  // namespace qndl
