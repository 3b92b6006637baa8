// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/table/param_interpolators.h"

#include "bas/notices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qndl {

namespace {

// Converts parameter values to a 0..1 unit scale and back through power, logarithmic and signed
// power shapes. The checked conversions of the base class call a shape's raw virtual ones and add
// exact end points, a consistency check and optional clamping, so a shape supplies only its range
// and formula. Each constructor asserts its arguments and fixes the exponent or log ratio; the
// conversions are const and change no member.
constexpr double kUnitSnap = 1e-10;
constexpr double kValueSlack = 1e-6;

// Zero and NaN count as positive, so the result is never 0.
double signOf(double x) { return x < 0.0 ? -1.0 : 1.0; }

}  // namespace

Param01Interpolator::~Param01Interpolator() = default;

double Param01Interpolator::valueToUnitChecked(double value, bool clamp) const {
    const double lo = minimum();
    const double hi = maximum();
    double unit;
    // The ends bypass the formula, whose rounding could miss 0 or 1 by a last bit.
    if (value == lo) {
        unit = 0.0;
    } else if (value == hi) {
        unit = 1.0;
    } else {
        unit = valueToUnit(value);
        // The negated test also catches a NaN unit, which fails both snap tests and is reported.
        // Values outside the range skip the check, as their units may extrapolate.
        if (value > lo && value < hi && !(unit >= 0.0 && unit <= 1.0)) {
            if (unit < 0.0 && unit >= -kUnitSnap) {
                unit = 0.0;
            } else if (unit > 1.0 && unit <= 1.0 + kUnitSnap) {
                unit = 1.0;
            } else {
                std::fprintf(stderr, "ouch V2U ! value %.17g gives unit %.17g on %.17g..%.17g\n", value,
                             unit, lo, hi);
                QNDL_ASSERT(unit >= 0.0 && unit <= 1.0);
            }
        }
    }
    if (clamp) {
        // Tested first because std::clamp would hand a NaN back unchanged.
        if (std::isnan(unit)) return 0.0;
        unit = std::clamp(unit, 0.0, 1.0);
    }
    return unit;
}

double Param01Interpolator::unitToValueChecked(double unit, bool clamp) const {
    const double lo = minimum();
    const double hi = maximum();
    double value;
    if (unit == 0.0) {
        value = lo;
    } else if (unit == 1.0) {
        value = hi;
    } else {
        value = unitToValue(unit);
        // Without clamp, a value within the slack is returned as it is, so it can lie up to 1e-6
        // outside the range.
        if (unit > 0.0 && unit < 1.0 && !(value >= lo - kValueSlack && value <= hi + kValueSlack)) {
            std::fprintf(stderr, "ouch U2V ! unit %.17g gives value %.17g on %.17g..%.17g\n", unit, value,
                         lo, hi);
            QNDL_ASSERT(value >= lo - kValueSlack && value <= hi + kValueSlack);
        }
    }
    if (clamp) {
        if (std::isnan(value)) return lo;
        value = std::clamp(value, lo, hi);
    }
    return value;
}

// ---------------------------------------------------------------------------

ParamPowInterpolator::ParamPowInterpolator(double min, double max, double exponent)
    : min_(min), max_(max), exponent_(exponent) {
    QNDL_ASSERT(max > min);
    QNDL_ASSERT(std::isfinite(exponent) && exponent > 0.0);
}

std::unique_ptr<Param01Interpolator> ParamPowInterpolator::createLinear(double min, double max) {
    return std::make_unique<ParamPowInterpolator>(min, max, 1.0);
}

std::unique_ptr<Param01Interpolator> ParamPowInterpolator::createPow(double min, double max,
                                                                     double exponent) {
    return std::make_unique<ParamPowInterpolator>(min, max, exponent);
}

std::unique_ptr<Param01Interpolator> ParamPowInterpolator::createCentred(double min, double mid,
                                                                         double max) {
    QNDL_ASSERT(mid > min && mid < max);
    // Solves 0.5^k = (mid - min) / (max - min). For 0, 25, 100 that is log(0.25) / log(0.5) = 2,
    // and unit 0.5 gives 100 x 0.25 = 25.
    const double exponent = std::log((mid - min) / (max - min)) / std::log(0.5);
    return std::make_unique<ParamPowInterpolator>(min, max, exponent);
}

double ParamPowInterpolator::valueToUnit(double value) const {
    const double t = (value - min_) / (max_ - min_);
    if (exponent_ == 1.0) return t;
    // The power works on the magnitude because pow of a negative base with a fractional exponent
    // is NaN.
    return signOf(t) * std::pow(std::fabs(t), 1.0 / exponent_);
}

double ParamPowInterpolator::unitToValue(double unit) const {
    const double t = exponent_ == 1.0 ? unit : signOf(unit) * std::pow(std::fabs(unit), exponent_);
    return min_ + (max_ - min_) * t;
}

// ---------------------------------------------------------------------------

ParamLogInterpolator::ParamLogInterpolator(double min, double max)
    : min_(min), max_(max), logRatio_(std::log(max / min)) {
    QNDL_ASSERT(min > 0.0 && max > min);
}

std::unique_ptr<Param01Interpolator> ParamLogInterpolator::create(double min, double max) {
    return std::make_unique<ParamLogInterpolator>(min, max);
}

double ParamLogInterpolator::valueToUnit(double value) const {
    // The log of a negative value would be NaN; minus infinity keeps the order and clamps to unit
    // 0.
    if (value <= 0.0) return -HUGE_VAL;
    return std::log(value / min_) / logRatio_;
}

double ParamLogInterpolator::unitToValue(double unit) const {
    // For 20..2000, unit 0.5 gives 20 x sqrt(100) = 200.
    return min_ * std::exp(unit * logRatio_);
}

// ---------------------------------------------------------------------------

ParamSignedPowInterpolator::ParamSignedPowInterpolator(double mid, double max, double slope)
    : max_(max), slope_(slope) {
    QNDL_ASSERT(max > 0.0 && slope >= 0.0 && slope < max);
    // Solves magnitude(0.5) = mid for k. With mid 30, max 100 and slope 20 it is log2(80 / 20) =
    // 2, and 80 x 0.25 + 10 = 30.
    double k = std::log2((max - slope) / (mid - slope / 2.0));
    QNDL_ASSERT(std::isfinite(k));
    // An exact 1 makes the magnitude max x s, which inverseMagnitude then inverts by a plain
    // division.
    if (std::fabs(k - 1.0) <= 1e-5) k = 1.0;
    // Together with the finite check, this holds mid strictly between slope / 2 and max - slope /
    // 2.
    QNDL_ASSERT(k > 0.0);
    exponent_ = k;
}

std::unique_ptr<Param01Interpolator> ParamSignedPowInterpolator::create(double mid, double max,
                                                                        double slope) {
    return std::make_unique<ParamSignedPowInterpolator>(mid, max, slope);
}

double ParamSignedPowInterpolator::magnitude(double s) const {
    return (max_ - slope_) * std::pow(s, exponent_) + slope_ * s;
}

// The magnitude rises strictly with s, so bisection finds its inverse; it is
// exact to the last bits after some sixty halvings and is never on a hot path.
double ParamSignedPowInterpolator::inverseMagnitude(double v) const {
    if (v <= 0.0) return 0.0;
    if (!std::isfinite(v)) return v;
    if (exponent_ == 1.0) return v / max_;
    double lo = 0.0;
    double hi = 1.0;
    // Widens the bracket for values beyond max, keeping magnitude(lo) < v <= magnitude(hi). With
    // max 100, slope 0 and k 2, v = 400 moves it from 0..1 to 1..2.
    while (magnitude(hi) < v) {
        lo = hi;
        hi *= 2.0;
    }
    for (int i = 0; i < 200; ++i) {
        const double m = 0.5 * (lo + hi);
        // The midpoint has rounded onto an end, so no double is left between them.
        if (m <= lo || m >= hi) break;
        if (magnitude(m) < v) {
            lo = m;
        } else {
            hi = m;
        }
    }
    return (v - magnitude(lo) <= magnitude(hi) - v) ? lo : hi;
}

double ParamSignedPowInterpolator::valueToUnit(double value) const {
    if (std::isnan(value)) return value;
    const double s = signOf(value) * inverseMagnitude(std::fabs(value));
    return 0.5 * (s + 1.0);
}

double ParamSignedPowInterpolator::unitToValue(double unit) const {
    // With max 100, slope 0 and k 2, unit 0.25 gives s = -0.5 and value -25.
    const double s = 2.0 * unit - 1.0;
    return signOf(s) * magnitude(std::fabs(s));
}

}  // namespace qndl
