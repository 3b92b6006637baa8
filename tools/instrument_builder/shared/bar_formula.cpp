// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/shared/bar_formula.h"

#include <algorithm>
#include <cmath>

namespace qndl::instruments {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSpeedOfSound = 343.0;  // m/s at 20 degrees C
// The open end's correction of an unflanged tube, times its radius.
constexpr double kEndCorrection = 0.61;

// cos x cosh x - 1, whose roots above 0 are beta_n L.
double freeFreeCondition(double x) { return std::cos(x) * std::cosh(x) - 1.0; }

}  // namespace

std::vector<double> freeFreeBarRoots(int count) {
    std::vector<double> roots;
    for (int n = 1; n <= count; ++n) {
        // Root n lies within a quarter period of (2n + 1) pi / 2, where
        // cosh grows so fast that cos x must nearly vanish: bisect there.
        const double centre = (2.0 * n + 1.0) * kPi / 2.0;
        double lo = centre - kPi / 4.0, hi = centre + kPi / 4.0;
        const bool rising = freeFreeCondition(lo) < 0.0;
        for (int i = 0; i < 200 && hi - lo > 1e-13; ++i) {
            const double mid = 0.5 * (lo + hi);
            if ((freeFreeCondition(mid) < 0.0) == rising) lo = mid;
            else hi = mid;
        }
        roots.push_back(0.5 * (lo + hi));
    }
    return roots;
}

std::vector<double> freeFreeBarRatios(int count) {
    std::vector<double> ratios = freeFreeBarRoots(count);
    if (ratios.empty()) return ratios;
    const double first = ratios[0];
    for (double& r : ratios) r = (r / first) * (r / first);
    return ratios;
}

std::vector<double> tunedBarRatios(const std::vector<double>& tuned, int count) {
    const std::vector<double> uniform = freeFreeBarRatios(count);
    std::vector<double> ratios = uniform;
    const size_t n = std::min(tuned.size(), ratios.size());
    for (size_t i = 0; i < n; ++i) ratios[i] = tuned[i];
    // The untuned modes keep their spacing from the last tuned one.
    for (size_t i = n; i < ratios.size() && n > 0; ++i) ratios[i] = uniform[i] * tuned[n - 1] / uniform[n - 1];
    return ratios;
}

double closedTubeLength(double f0, double radius) {
    return kSpeedOfSound / (4.0 * f0) - kEndCorrection * radius;
}

}  // namespace qndl::instruments
