// SPDX-License-Identifier: GPL-3.0-or-later
// The inner loops of the modal solver's phase alignment over double
// buffers: the decaying-sine sum, the shifted accumulation and the search
// for the largest magnitude. Each has a plain form and an AVX2 form that
// does per element the same operations in the same order, unfused, so both
// give the same result bit for bit; the dispatching entry points take the
// AVX2 form where the processor has it.
//
// Units: samples; d and w per sample (decay in nepers, angle in radians).
//
// Threads: model-update
//
// Failure: none; ranges the caller passes must be valid.
#pragma once

#include <cstddef>

namespace qndl::modal {

// Adds a e^(-d l) sin(w l) for l = 0 .. n - 1 to out[l], by the complex
// recursion on z = e^(-d + i w), run as four interleaved chains (z^4 per
// step) so that the multiplications do not wait on each other.
void addDecayingSine(double* out, size_t n, double a, double d, double w) noexcept;

// acc[l] += sign * src[l] for l = 0 .. n - 1.
void addScaled(double* acc, const double* src, double sign, size_t n) noexcept;

// Index of the first element of largest absolute value in [first, last)
// (0 for an empty range; elements that are not numbers never win).
size_t indexOfMaxMagnitude(const double* first, const double* last) noexcept;

namespace detail {
bool wideKernels() noexcept;
void addDecayingSinePlain(double* out, size_t n, double a, double d, double w) noexcept;
void addDecayingSineAvx2(double* out, size_t n, double a, double d, double w) noexcept;
void addScaledPlain(double* acc, const double* src, double sign, size_t n) noexcept;
void addScaledAvx2(double* acc, const double* src, double sign, size_t n) noexcept;
size_t indexOfMaxMagnitudePlain(const double* first, const double* last) noexcept;
size_t indexOfMaxMagnitudeAvx2(const double* first, const double* last) noexcept;

// The four chains' starting values a z^c (c = 0..3) and the step z^4.
struct SineChains {
    double re[4], im[4];
    double stepRe, stepIm;
};
SineChains startSineChains(double a, double d, double w) noexcept;
}  // namespace detail

}  // namespace qndl::modal
