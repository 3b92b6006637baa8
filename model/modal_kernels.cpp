// SPDX-License-Identifier: GPL-3.0-or-later
// Plain forms of the modal solver's inner loops and their dispatch.
#include "model/modal_kernels.h"

#include "dsp/vector_ops.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace qndl::modal {
namespace detail {

// Sums decaying sines, adds one scaled buffer to another and finds the largest magnitude, all on
// plain double arrays. The processor is asked once, during static initialization, and the three
// entry points at the end choose the AVX2 or the plain form from that stored answer. The plain sum
// clears its output, then starts and steps the four chains for one sine after another.
bool wideKernels() noexcept { return vops::detail::avx2Available(); }

SineChains startSineChains(const DecayingSine& sine) noexcept {
    using Complex = std::complex<double>;
    const Complex z = std::exp(Complex(-sine.d, sine.w));
    const Complex z4 = (z * z) * (z * z);
    SineChains s;
    Complex p(sine.a, 0.0);
    // Chain c starts at a z^c and moves by z^4, so sample 5 is chain 1 after one step: a z times
    // z^4.
    for (int c = 0; c < 4; ++c) {
        s.re[c] = p.real();
        s.im[c] = p.imag();
        p *= z;
    }
    s.stepRe = z4.real();
    s.stepIm = z4.imag();
    return s;
}

void addDecayingSinePlain(double* out, size_t n, const DecayingSine& sine) noexcept {
    SineChains s = startSineChains(sine);
    const double sr = s.stepRe, si = s.stepIm;
    size_t l = 0;
    for (; l + 4 <= n; l += 4)
        for (size_t c = 0; c < 4; ++c) {
            out[l + c] += s.im[c];
            // Kept aside because the next line still needs the old real part.
            const double r = s.re[c] * sr - s.im[c] * si;
            s.im[c] = s.re[c] * si + s.im[c] * sr;
            s.re[c] = r;
        }
    // At most three samples remain and the chains already stand on them: with n = 6, im[0] and
    // im[1] hold samples 4 and 5.
    for (size_t c = 0; l < n; ++l, ++c) out[l] += s.im[c];
}

void sumDecayingSinesPlain(double* out, size_t n, const DecayingSine* sines, size_t count) noexcept {
    std::fill(out, out + n, 0.0);
    for (size_t k = 0; k < count; ++k) addDecayingSinePlain(out, n, sines[k]);
}

void addScaledPlain(double* acc, const double* src, double sign, size_t n) noexcept {
    for (size_t l = 0; l < n; ++l) acc[l] += sign * src[l];
}

size_t indexOfMaxMagnitudePlain(const double* first, const double* last) noexcept {
    size_t best = 0;
    // Below every magnitude, so a leading 0 can win; the strict test keeps the first of equal
    // values.
    double bestValue = -1.0;
    for (const double* p = first; p < last; ++p) {
        const double v = std::fabs(*p);
        if (v > bestValue) {
            bestValue = v;
            best = static_cast<size_t>(p - first);
        }
    }
    return best;
}

}  // namespace detail

namespace {
const bool kWide = detail::wideKernels();
}  // namespace

void sumDecayingSines(double* out, size_t n, const DecayingSine* sines, size_t count) noexcept {
    (kWide ? detail::sumDecayingSinesAvx2 : detail::sumDecayingSinesPlain)(out, n, sines, count);
}

void addScaled(double* acc, const double* src, double sign, size_t n) noexcept {
    (kWide ? detail::addScaledAvx2 : detail::addScaledPlain)(acc, src, sign, n);
}

size_t indexOfMaxMagnitude(const double* first, const double* last) noexcept {
    return (kWide ? detail::indexOfMaxMagnitudeAvx2 : detail::indexOfMaxMagnitudePlain)(first, last);
}

}  // namespace qndl::modal
