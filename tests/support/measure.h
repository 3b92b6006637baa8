// SPDX-License-Identifier: GPL-3.0-or-later
// Measurement helpers of the DSP and engine tests: sine fits, spectra, noise.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace qndl::test {

// n samples of silence with a single 1 at index at.
inline std::vector<float> impulseAt(size_t n, size_t at) {
    std::vector<float> v(n, 0.0f);
    v[at] = 1.0f;
    return v;
}

// Least-squares fit of a cos + b sin (frequency in cycles per sample) to
// x[begin .. end); residual is the RMS of what the sine leaves, relative
// to the sine's RMS.
struct SineFit {
    double amplitude = 0.0;
    double relativeResidual = 0.0;
    double residualDb() const { return 20.0 * std::log10(relativeResidual); }
};

inline SineFit fitSine(const std::vector<double>& x, size_t begin, size_t end, double freq) {
    double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
    for (size_t n = begin; n < end; ++n) {
        const double c = std::cos(2 * M_PI * freq * n), s = std::sin(2 * M_PI * freq * n);
        cc += c * c; ss += s * s; cs += c * s; xc += x[n] * c; xs += x[n] * s;
    }
    const double det = cc * ss - cs * cs;
    const double a = (xc * ss - xs * cs) / det, b = (xs * cc - xc * cs) / det;
    double res = 0;
    for (size_t n = begin; n < end; ++n) {
        const double e = x[n] - a * std::cos(2 * M_PI * freq * n) - b * std::sin(2 * M_PI * freq * n);
        res += e * e;
    }
    SineFit fit;
    fit.amplitude = std::hypot(a, b);
    fit.relativeResidual = std::sqrt(res / (end - begin)) / (fit.amplitude / std::sqrt(2.0));
    return fit;
}

// Magnitude spectrum (size / 2 + 1 bins) of x zero-padded to size (a power
// of two), by an iterative radix-2 FFT.
inline std::vector<double> magnitudeSpectrum(const std::vector<double>& x, size_t size) {
    std::vector<std::complex<double>> a(size);
    for (size_t i = 0; i < x.size() && i < size; ++i) a[i] = x[i];
    for (size_t i = 1, j = 0; i < size; ++i) {
        size_t bit = size >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= size; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / len);
        for (size_t i = 0; i < size; i += len) {
            std::complex<double> wn = 1;
            for (size_t k = 0; k < len / 2; ++k, wn *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> mag(size / 2 + 1);
    for (size_t i = 0; i < mag.size(); ++i) mag[i] = std::abs(a[i]);
    return mag;
}

inline double toDb(double v) { return 20.0 * std::log10(v); }

// Deterministic white noise in [-1, 1).
inline std::vector<float> noise(size_t n, uint32_t seed = 12345) {
    std::vector<float> v(n);
    for (auto& s : v) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return v;
}

}  // namespace qndl::test
