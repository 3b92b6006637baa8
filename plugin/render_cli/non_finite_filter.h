// SPDX-License-Identifier: GPL-3.0-or-later
// The offline host's check of every output sample: samples that are not
// finite (NaN, infinities) become +0, and the largest magnitude of the
// block is found in the same pass. Four samples at a time (SSE2), with the
// same results as the plain loop: the same zeroed samples, the same count,
// the same peak value.
//
// Units: samples as floats; the peak as a magnitude (0 for an empty block).
// Threads: message (the renderer runs, writes and reports on its main thread)
//
//   float peak = 0.0f;
//   const int64_t bad = silenceNonFinite(samples, numSamples, peak);
#pragma once

#include <cstdint>

namespace qndl {

// Zeroes the samples that are not finite and returns how many there were;
// `peak` receives the largest magnitude of the block after that.
int64_t silenceNonFinite(float* samples, int numSamples, float& peak) noexcept;

}  // namespace qndl
