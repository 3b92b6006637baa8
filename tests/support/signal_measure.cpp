// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/signal_measure.h"

#include <algorithm>
#include <cmath>

namespace qndl::test {

// Builds the 3x3 system m c = v from sums over the samples, solves it, then passes over x again to
// measure what the fit leaves. f must lie strictly between 0 and rate / 2, and x needs at least
// three samples; otherwise the three basis functions are not independent and a pivot becomes zero
// or nearly so.
SineFit fitSine(const std::vector<float>& x, double f, double rate) {
    // Normal equations of [sin, cos, 1].
    double m[3][3] = {}, v[3] = {};
    const double w = 2.0 * M_PI * f / rate;
    for (size_t n = 0; n < x.size(); ++n) {
        const double b[3] = {std::sin(w * n), std::cos(w * n), 1.0};
        for (int i = 0; i < 3; ++i) {
            v[i] += b[i] * x[n];
            for (int j = 0; j < 3; ++j) m[i][j] += b[i] * b[j];
        }
    }
    // Gaussian elimination.
    for (int i = 0; i < 3; ++i) {
        // No rows are swapped: for independent basis functions this matrix is positive definite,
        // so its pivots stay above zero.
        for (int k = i + 1; k < 3; ++k) {
            const double r = m[k][i] / m[i][i];
            for (int j = i; j < 3; ++j) m[k][j] -= r * m[i][j];
            v[k] -= r * v[i];
        }
    }
    double c[3];
    // Back substitution starts at the last row, which has one unknown left, and each row above
    // uses the values already found.
    for (int i = 2; i >= 0; --i) {
        double s = v[i];
        for (int j = i + 1; j < 3; ++j) s -= m[i][j] * c[j];
        c[i] = s / m[i][i];
    }
    SineFit fit;
    // a sin + b cos is one sine of amplitude sqrt(a² + b²): 0.3 and 0.4 give 0.5.
    fit.amplitude = std::hypot(c[0], c[1]);
    double sum = 0.0;
    for (size_t n = 0; n < x.size(); ++n) {
        // The constant c[2] is subtracted too, so a DC offset counts in neither the amplitude nor
        // the residual.
        const double e = x[n] - (c[0] * std::sin(w * n) + c[1] * std::cos(w * n) + c[2]);
        sum += e * e;
    }
    fit.residualRms = x.empty() ? 0.0 : std::sqrt(sum / x.size());
    return fit;
}

double magnitudeAt(const std::vector<float>& x, double f, double rate) {
    const double w = 2.0 * M_PI * f / rate;
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < x.size(); ++n) {
        re += x[n] * std::cos(w * n);
        im -= x[n] * std::sin(w * n);
    }
    // A sine of amplitude A sums to about A N / 2, so 2 / N gives A back. This is exact over whole
    // periods; other lengths leak a little.
    return x.empty() ? 0.0 : 2.0 * std::hypot(re, im) / x.size();
}

double energyCentroid(const std::vector<float>& x, std::size_t from, std::size_t to, double rate, double lowHz,
                      double highHz, double stepHz) {
    to = std::min(to, x.size());
    // Clamping both ends makes a range that is reversed or past the end an empty part, for which
    // the result is 0.
    const std::vector<float> part(x.begin() + static_cast<std::ptrdiff_t>(std::min(from, to)),
                                  x.begin() + static_cast<std::ptrdiff_t>(to));
    double weighted = 0.0, total = 0.0;
    // highHz itself is left out: 100 to 400 in steps of 100 reads 100, 200 and 300. stepHz must be
    // above 0 or the loop doesn't end.
    for (double f = lowHz; f < highHz; f += stepHz) {
        const double m = magnitudeAt(part, f, rate);
        // Squaring favours strong components: magnitudes 1 at 100 Hz and 2 at 200 Hz give (100 +
        // 800) / 5 = 180 Hz.
        weighted += m * m * f;
        total += m * m;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

double harmonicCentroid(const std::vector<float>& x, size_t from, size_t to, double rate,
                        const std::vector<double>& partialFrequencies) {
    to = std::min(to, x.size());
    // The window divides by n - 1, so at least two samples are needed.
    if (to <= from + 1) return 0.0;
    const size_t n = to - from;
    std::vector<double> windowed(n);
    for (size_t i = 0; i < n; ++i) windowed[i] = x[from + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1)));
    double weighted = 0.0, total = 0.0;
    for (double f : partialFrequencies) {
        const double w = 2.0 * M_PI * f / rate;
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < n; ++i) {
            re += windowed[i] * std::cos(w * i);
            im -= windowed[i] * std::sin(w * i);
        }
        // Left unscaled, as a common factor cancels in the ratio. The weight is the magnitude, not
        // its square: 1 at 100 Hz and 2 at 200 Hz give 500 / 3, about 167 Hz.
        const double m = std::hypot(re, im);
        weighted += m * f;
        total += m;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

double peakOf(const std::vector<float>& x, size_t from, size_t to) {
    double p = 0.0;
    // The default `to` is the largest size_t, which the min turns into the end of x. An empty
    // range gives 0.
    for (size_t n = from; n < std::min(to, x.size()); ++n) p = std::max(p, std::fabs(static_cast<double>(x[n])));
    return p;
}

double rmsOf(const std::vector<float>& x, size_t from, size_t to) {
    double s = 0.0;
    size_t count = 0;
    for (size_t n = from; n < std::min(to, x.size()); ++n, ++count) s += static_cast<double>(x[n]) * x[n];
    return count == 0 ? 0.0 : std::sqrt(s / count);
}

// The floor keeps the logarithm finite: silence reads as -600 dB.
double toDb(double linear) { return 20.0 * std::log10(std::max(linear, 1e-30)); }

}  // namespace qndl::test
