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

// One decaying sine a e^(-d l) sin(w l), l = 0, 1, ..., computed by the
// complex recursion on z = e^(-d + i w), run as four interleaved chains
// (z^4 per step) so that the multiplications do not wait on each other.
struct DecayingSine {
    double a, d, w;
};

// out[l] = 0 + sine 0 + sine 1 + ... (added in that order) for
// l = 0 .. n - 1: what clearing out and adding the sines one by one gives.
void sumDecayingSines(double* out, size_t n, const DecayingSine* sines, size_t count) noexcept;

// acc[l] += sign * src[l] for l = 0 .. n - 1.
void addScaled(double* acc, const double* src, double sign, size_t n) noexcept;

// Index of the first element of largest absolute value in [first, last)
// (0 for an empty range; elements that are not numbers never win).
size_t indexOfMaxMagnitude(const double* first, const double* last) noexcept;

namespace detail {
bool wideKernels() noexcept;
// Adds one sine to out (the plain form's step).
void addDecayingSinePlain(double* out, size_t n, const DecayingSine& sine) noexcept;
void sumDecayingSinesPlain(double* out, size_t n, const DecayingSine* sines, size_t count) noexcept;
// All sines in one pass, up to four at a time.
void sumDecayingSinesAvx2(double* out, size_t n, const DecayingSine* sines, size_t count) noexcept;
void addScaledPlain(double* acc, const double* src, double sign, size_t n) noexcept;
void addScaledAvx2(double* acc, const double* src, double sign, size_t n) noexcept;
size_t indexOfMaxMagnitudePlain(const double* first, const double* last) noexcept;
size_t indexOfMaxMagnitudeAvx2(const double* first, const double* last) noexcept;

// The four chains' starting values a z^c (c = 0..3) and the step z^4.
struct SineChains {
    double re[4], im[4];
    double stepRe, stepIm;
};
SineChains startSineChains(const DecayingSine& sine) noexcept;
}  // namespace detail

}  // namespace qndl::modal
