// SPDX-License-Identifier: GPL-3.0-or-later
// An FIR filter evaluated four samples at a time (eight with AVX2 where
// the processor has it, with the same outputs bit for bit).
//
// The history is a linear buffer that the newest samples are appended to;
// each output group is the sum over the taps of one tap times four
// consecutive history samples, so the work is one 4-lane multiply-add per
// tap for four outputs. No allocation after setTaps.
//
// Threads: message or model-update for setTaps (allocates); audio (no lock,
// no allocation) for the rest.
#pragma once

#include "dsp/simd_vector.h"

#include <vector>

namespace qndl {

class SimdFir {
public:
    // Loads the coefficients and clears the history.
    void setTaps(const std::vector<double>& taps);
    void setTaps(const float* taps, unsigned n);
    void clearHistory() noexcept;

    // Filters four consecutive samples in place.
    void process4(float* samples) noexcept;
    // Filters n samples in place, n a multiple of 4.
    void process(float* samples, unsigned n) noexcept;

    unsigned length() const noexcept { return taps_.size(); }

private:
    static constexpr unsigned kSpanGroups = 64;  // groups between history moves

    // Filters 8, 16 or 32 consecutive samples in place (AVX2).
    void processAvx2(float* samples, unsigned count) noexcept;
    // Appends `count` samples to the history, moving it first when full;
    // the first new sample's place.
    float* appendToHistory(const float* samples, unsigned count) noexcept;

    SimdVector taps_;
    SimdVector spread_;   // every tap repeated over four lanes
    SimdVector history_;
    unsigned pos_ = 0;  // where the next four samples go
};

namespace fir_kernels {
// Eight outputs from the newest eight history samples (newest[0..7]) and
// the n taps before them; AVX2 only.
void filterEight(const float* taps, unsigned n, const float* newest, float* out) noexcept;
// The same for sixteen and thirty-two outputs (newest[0..15], [0..31]):
// more independent sums in flight, each output's sums unchanged.
void filterSixteen(const float* taps, unsigned n, const float* newest, float* out) noexcept;
void filterThirtyTwo(const float* taps, unsigned n, const float* newest, float* out) noexcept;
}  // namespace fir_kernels

}  // namespace qndl
