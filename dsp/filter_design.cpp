// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/filter_design.h"

#include "bas/notices.h"
#include "dsp/least_squares_fir.h"

#include <cmath>

namespace qndl {
namespace {

// Builds low-pass taps and low-shelf coefficients in double precision. The low passes share one
// path: a least-squares design is multiplied point by point with a window of the same length, then
// scaled by its caller. The shelves limit the corner first and then divide by the leading
// denominator term, so that den[0] is 1. The functions keep no state between calls.
constexpr const char* kAssertSource = "dsp/retlif";

// The first-order shelf takes tan(pi f), which has its pole at 0.5; at 0.475 it is still about
// 12.7.
constexpr double kMaxShelfCorner = 0.475;

double shelfCorner(double f) {
    // Written as a negation so that NaN takes the lower limit along with zero and negative
    // corners.
    if (!(f > 1e-9)) return 1e-9;
    return f > kMaxShelfCorner ? kMaxShelfCorner : f;
}

// Least-squares ideal low pass with cut-off h (1 = Nyquist), times a window.
std::vector<double> windowedLowpass(unsigned n, double h, const std::vector<double>& window) {
    const double cut = h > 1.0 ? 1.0 : h;
    // Both bands share the edge and the weight, which selects the direct solution instead of the
    // matrix. A cut-off of 1 leaves the stop band with zero width, which the design accepts.
    const LeastSquaresBands bands{{0.0, cut, cut, 1.0}, {1.0, 1.0, 0.0, 0.0}, {1.0, 1.0}};
    std::vector<double> taps;
    static_cast<void>(designLeastSquaresFir(n, bands, taps));  // a failed design leaves taps empty
    for (unsigned i = 0; i < taps.size(); ++i) taps[i] *= window[i];
    return taps;
}

}  // namespace

double besselI0(double x) {
    // Power series; converges quickly for the betas of window design.
    const double q = 0.25 * x * x;
    // Term k is q^k / (k!)^2, built from the one before. For x = 2, q is 1 and the terms run 1, 1,
    // 0.25, 0.0278, towards about 2.28.
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 500 && term > 1e-17 * sum; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

std::vector<double> hammingWindow(unsigned n) {
    std::vector<double> w(n, 1.0);
    // Five points give 0.08, 0.54, 1, 0.54, 0.08. A single point keeps its 1, as n - 1 would be a
    // zero divisor.
    for (unsigned i = 0; n > 1 && i < n; ++i) w[i] = 0.54 - 0.46 * std::cos(2.0 * M_PI * i / (n - 1));
    return w;
}

std::vector<double> kaiserWindow(unsigned n, double beta) {
    std::vector<double> w(n, 1.0);
    const double norm = besselI0(beta);
    for (unsigned i = 0; n > 1 && i < n; ++i) {
        const double r = 2.0 * i / (n - 1) - 1.0;
        // r runs from -1 to 1, so the middle of an odd window is 1 and the ends are 1 /
        // besselI0(beta). The fmax keeps rounding from putting a negative value under the root.
        w[i] = besselI0(beta * std::sqrt(std::fmax(0.0, 1.0 - r * r))) / norm;
    }
    return w;
}

std::vector<double> designHammingLowpass(unsigned n, double h) {
    if (n == 0) return {};
    const double cut = h > 1e-6 ? h : 1e-6;
    std::vector<double> taps = windowedLowpass(n, cut, hammingWindow(n));
    double sum = 0.0;
    for (double t : taps) sum += t;
    // The sum of the taps is the gain at DC, and windowing has shifted it.
    for (double& t : taps) t /= sum;
    return taps;
}

void designKaiserLowpass(int lengthFactor, int rateFactor, std::vector<double>& taps, double beta) {
    QNDL_ASSERT(lengthFactor >= 1 && rateFactor >= 1);
    // The count is odd, so the filter has a centre tap: factors 4 and 8 give 65 taps around tap
    // 32.
    const unsigned n = 2u * static_cast<unsigned>(lengthFactor) * static_cast<unsigned>(rateFactor) + 1u;
    taps = windowedLowpass(n, 1.0 / rateFactor, kaiserWindow(n, beta));
    for (double& t : taps) t *= rateFactor;
}

void designLowShelf2(double gainDb, double frequency, double den[3], double num[3]) {
    // Second order with the steepest slope free of overshoot (slope 1).
    const double a = std::pow(10.0, gainDb / 40.0);  // the square root of the DC gain
    const double w = 2.0 * M_PI * shelfCorner(frequency);
    const double c = std::cos(w);
    const double alpha2 = std::sin(w) * M_SQRT2 * std::sqrt(a);  // 2 sqrt(A) alpha
    // At 0 dB a is 1 and the numerator equals the denominator, so the shelf passes the signal
    // unchanged.
    const double a0 = (a + 1.0) + (a - 1.0) * c + alpha2;
    den[0] = 1.0;
    den[1] = -2.0 * ((a - 1.0) + (a + 1.0) * c) / a0;
    den[2] = ((a + 1.0) + (a - 1.0) * c - alpha2) / a0;
    num[0] = a * ((a + 1.0) - (a - 1.0) * c + alpha2) / a0;
    num[1] = 2.0 * a * ((a - 1.0) - (a + 1.0) * c) / a0;
    num[2] = a * ((a + 1.0) - (a - 1.0) * c - alpha2) / a0;
}

void designShelvingFilter(double gainDb, double frequency, int order, std::vector<double>& den,
                          std::vector<double>& num) {
    QNDL_SPEC_ASSERT(kAssertSource, 351, order == 1 || order == 2);
    if (order == 2) {
        den.resize(3);
        num.resize(3);
        designLowShelf2(gainDb, frequency, den.data(), num.data());
        return;
    }
    // Bilinear transform of (s + K A) / (s + K / A), K prewarped, A the
    // square root of the DC gain.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double k = std::tan(M_PI * shelfCorner(frequency));
    // The DC gain is (2 k a) / (2 k / a) = a squared, and at Nyquist both sums are 2. For 6 dB at
    // 0.25, k is 1 and a is 1.4125, giving den 1, -0.171 and num 1.4125, 0.2415.
    const double a0 = 1.0 + k / a;
    den = {1.0, (k / a - 1.0) / a0};
    num = {(1.0 + k * a) / a0, (k * a - 1.0) / a0};
}

FirstOrderSection designFirstOrderShelf(double gainDb, double frequency) {
    std::vector<double> den, num;
    designShelvingFilter(gainDb, frequency, 1, den, num);
    QNDL_SPEC_ASSERT(kAssertSource, 72, 
                den.size() == 2 && num.size() == 2 && std::fabs(den[0] - 1.0) < 1e-6);
    // The leading 1 of the denominator is dropped, as the section's equation implies it.
    return {num[0], num[1], den[1]};
}

}  // namespace qndl
