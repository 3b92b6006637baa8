// SPDX-License-Identifier: GPL-3.0-or-later
// `PQResampler`: rational polyphase resampling of interleaved samples.
//
// The ratio (output rate / input rate) is approximated by p / q with
// max(p, q) <= kMaxFactor. Conceptually the input is upsampled by p
// (zeros in between), low-pass filtered by a Kaiser-windowed least-squares
// design (length factor L: 2 L max(p, q) + 1 taps), and every q-th sample
// is kept; only the phases that are kept are computed. The filter delay is
// compensated, so output frame m lies at input time m q / p.
//
// Two forms share one engine: process() converts a whole buffer (output
// length ceil(frames x p / q), the end flushed with silence), and
// processStream() converts a stream fed in pieces of any size, giving the
// same samples in the same order as the whole buffer (without the flush).
// Nothing is allocated by processStream().
//
// Threads: message or model-update for setRatio, setChannelCount and the
// whole-buffer process (allocate); audio (no lock, no allocation) for the
// streaming calls.
#pragma once

#include "dsp/simd_vector.h"

#include <cstdint>
#include <vector>

namespace qndl {

class PQResampler {
public:
    static constexpr int kMaxFactor = 2048;

    PQResampler();

    // Designs the filter for the ratio. A ratio that is not finite and
    // positive, or that needs factors above kMaxFactor even approximately,
    // is refused: false, and the resampler passes samples through (1:1).
    // The ratio of the filter in place only restarts the stream.
    [[nodiscard]] bool setRatio(double ratio, int lengthFactor);
    int up() const noexcept { return p_; }
    int down() const noexcept { return q_; }
    unsigned tapsPerPhase() const noexcept { return taps_; }

    // Whole-buffer conversion of interleaved frames into out (resized; a
    // vector other than in). Allocates: for load time, not the audio thread.
    void process(const SimdVector& in, SimdVector& out, int channels);
    static uint64_t outputFrames(uint64_t inFrames, int p, int q) noexcept;

    // Streaming: sets the channel count (allocates) and restarts the stream.
    void setChannelCount(int channels);
    void resetStream() noexcept;
    // Frames that processStream may produce for inFrames input frames.
    unsigned maxOutputFrames(unsigned inFrames) const noexcept;
    // Consumes inFrames interleaved frames and writes the output frames that
    // became available (at most outCapacity); returns their number.
    unsigned processStream(const float* in, unsigned inFrames, float* out, unsigned outCapacity) noexcept;

private:
    void pushFrame(const float* frame) noexcept;
    bool outputReady() const noexcept;
    void emit(float* out) noexcept;

    int p_ = 1, q_ = 1;
    int designedLength_ = 0;  // the length factor of the table; 0 before any
    unsigned taps_ = 0;       // per phase, a multiple of 4
    uint64_t offset_ = 0;     // filter delay in upsampled samples
    SimdVector table_;        // p rows of taps_ coefficients, oldest sample first
    int channels_ = 0;
    SimdVector history_;      // per channel 2 x taps_ floats (a doubled ring)
    SimdVector silence_;      // one frame of zeros for the flush
    unsigned ringPos_ = 0;
    uint64_t received_ = 0;   // input frames consumed
    uint64_t produced_ = 0;   // output frames written
    uint64_t needed_ = 0;     // input frames the next output waits for
    unsigned phase_ = 0;      // filter phase of the next output
    unsigned stepFrames_ = 0; // q / p and q % p: the advance per output
    unsigned stepPhase_ = 0;
};

}  // namespace qndl
