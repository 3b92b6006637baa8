// SPDX-License-Identifier: GPL-3.0-or-later
// A biquad evaluated four samples at a time.
//
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]. The four
// outputs of a group are a fixed linear map of its four inputs and of the
// state (x[n-1], x[n-2], y[n-1], y[n-2]): the block response, eight 4-lane
// columns computed once from the coefficients, so a group costs eight
// broadcast multiply-adds with no recursion inside the group.
//
// Threads: message for construction (allocates); audio (no lock, no
// allocation) for the rest, the coefficient setters included.
#pragma once

#include "dsp/simd_vector.h"

namespace qndl {

class BlockBiquad {
public:
    static constexpr double kMaxCorner = 0.475;  // fraction of the sample rate
    static constexpr double kMinShelfDb = -400.0;
    static constexpr double kMaxShelfDb = 40.0;
    static constexpr double kStabilityMargin = 1e-5;  // of the four-sample pole radius
    static constexpr float kSilenceFloor = 1e-30f;     // state below it is flushed to 0

    BlockBiquad();

    // Second-order Butterworth low pass, corner as a fraction of the rate.
    void setLowPass(double corner) noexcept;
    // Second-order low shelf: gainDb at DC (clamped to [-400, 40] dB),
    // unity at Nyquist, half the gain in dB at the corner (at most 0.475).
    void setLowShelf(double gainDb, double corner) noexcept;
    // Both raise a corner so low that the rounded float block response
    // would put a pole on, outside or just inside the unit circle (corners
    // of a few hertz at 44.1 kHz) to the lowest stable one, so the filter
    // never runs away to infinity nor stalls on a value. Such low corners
    // are not accurate in float either way.

    // Any coefficients (a0 = 1). Clears the state. None of the setters
    // allocates, so filters may be set up on the audio thread.
    void setCoefficients(double b0, double b1, double b2, double a1, double a2) noexcept;
    // Clears the counter and the state and recomputes the block response.
    void reset() noexcept;
    // Makes the state's and response's pages present and writable.
    void populate(PopulateMode mode) const noexcept {
        state_.populate(mode);
        response_.populate(mode);
    }

    // Filters n samples in place; n must be a multiple of 4. State values
    // below kSilenceFloor in magnitude are flushed to 0 at the end, so that
    // silence after a sound never decays into denormal numbers.
    void process(float* samples, unsigned n) noexcept;
    // The same as process() on each group of four in turn: the state is
    // flushed after every group, not only at the end.
    void processFlushingEachGroup(float* samples, unsigned n) noexcept;
    // The same as process() on filters[0], then filters[1], ... (count from
    // 0 to 3) over the same n samples, in one pass: each group of four goes
    // through every filter in turn, with each filter's arithmetic, state and
    // counter exactly as in process().
    static void processChain(BlockBiquad* filters, int count, float* samples, unsigned n) noexcept;
    // Sets state values smaller than threshold in magnitude to 0.
    void flushState(float threshold) noexcept;

    // Coefficients as stored: b2, -a2, b1, -a1, b0.
    const float* coefficients() const noexcept { return coeffs_; }
    float b0() const noexcept { return coeffs_[4]; }
    float b1() const noexcept { return coeffs_[2]; }
    float b2() const noexcept { return coeffs_[0]; }
    float a1() const noexcept { return -coeffs_[3]; }
    float a2() const noexcept { return -coeffs_[1]; }
    const SimdVector& state() const noexcept { return state_; }
    const SimdVector& blockResponse() const noexcept { return response_; }
    unsigned groupCount() const noexcept { return groups_; }
    // True when the block recursion (the four-sample step of y[n-1],
    // y[n-2] through the rounded response) decays, with a margin.
    bool isStable() const noexcept;

private:
    struct Stage;  // one filter's response and state in registers
    template <int kCount> static void runChain(BlockBiquad* filters, float* samples, unsigned n) noexcept;
    void computeResponse() noexcept;
    template <bool kFlushEachGroup> void run(float* samples, unsigned n) noexcept;
    template <class Design> void setStable(double corner, Design design) noexcept;

    float coeffs_[5];     // b2, -a2, b1, -a1, b0
    unsigned groups_ = 0; // groups of four filtered since the last reset
    SimdVector state_;    // x[n-1], x[n-2], y[n-1], y[n-2]
    SimdVector response_; // 8 columns of 4 lanes
};

}  // namespace qndl
