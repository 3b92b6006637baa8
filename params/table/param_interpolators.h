// SPDX-License-Identifier: GPL-3.0-or-later
// Value scales of the parameters: each interpolator maps a parameter's values
// to the unit scale 0..1 (where sliders, host automation and the curve
// editors work) and back.
#pragma once

#include <memory>

namespace qndl {

// The range of a parameter and its 0..1 scale. Derived classes give the
// shape (linear, power, logarithmic, signed power); the checked conversions
// here add the consistency checks and the clamping every caller relies on.
class Param01Interpolator {
public:
    // The first two virtual operations, in this order.
    virtual double maximum() const = 0;
    virtual double minimum() const = 0;
    virtual ~Param01Interpolator();

    // The raw shape, without checks. Units outside 0..1 extrapolate.
    virtual double valueToUnit(double value) const = 0;
    virtual double unitToValue(double unit) const = 0;

    // Value to unit. The minimum gives exactly 0 and the maximum exactly 1;
    // for a value inside the range a unit off 0..1 by at most 1e-10 is
    // snapped, a larger one is reported ("ouch V2U ! ") and is a broken
    // invariant. With clamp the unit is kept inside 0..1 (a NaN gives 0).
    double valueToUnitChecked(double value, bool clamp) const;

    // Unit to value, also for units outside 0..1. Unit 0 gives exactly the
    // minimum and unit 1 exactly the maximum; for a unit in [0, 1) a value
    // outside the range by more than 1e-6 is reported ("ouch U2V ! ") and is
    // a broken invariant. With clamp the value is kept inside the range (a
    // NaN unit gives the minimum).
    double unitToValueChecked(double unit, bool clamp) const;

    // True when the value lies inside [minimum, maximum].
    bool contains(double value) const { return value >= minimum() && value <= maximum(); }
};

// value = min + (max - min) x u^k, mirrored for negative units.
class ParamPowInterpolator : public Param01Interpolator {
public:
    ParamPowInterpolator(double min, double max, double exponent);

    static std::unique_ptr<Param01Interpolator> createLinear(double min, double max);
    static std::unique_ptr<Param01Interpolator> createPow(double min, double max, double exponent);
    // The power whose unit 0.5 gives mid (min < mid < max).
    static std::unique_ptr<Param01Interpolator> createCentred(double min, double mid, double max);

    double maximum() const override { return max_; }
    double minimum() const override { return min_; }
    double valueToUnit(double value) const override;
    double unitToValue(double unit) const override;
    double exponent() const { return exponent_; }

private:
    double min_;
    double max_;
    double exponent_;
};

// value = min x (max / min)^u, for 0 < min < max: even spacing in ratios.
class ParamLogInterpolator : public Param01Interpolator {
public:
    ParamLogInterpolator(double min, double max);

    static std::unique_ptr<Param01Interpolator> create(double min, double max);

    double maximum() const override { return max_; }
    double minimum() const override { return min_; }
    // A value at or below 0 lies infinitely far below the scale.
    double valueToUnit(double value) const override;
    double unitToValue(double unit) const override;

private:
    double min_;
    double max_;
    double logRatio_;
};

// Symmetric scale from -max to +max with 0 at unit 0.5:
//   s = 2u - 1, value = sign(s) x ((max - slope) x |s|^k + slope x |s|),
//   k = log2((max - slope) / (mid - slope / 2)),
// so that unit 0.75 gives mid. k within 1e-5 of 1 is taken as 1.
class ParamSignedPowInterpolator : public Param01Interpolator {
public:
    ParamSignedPowInterpolator(double mid, double max, double slope);

    static std::unique_ptr<Param01Interpolator> create(double mid, double max, double slope);

    double maximum() const override { return max_; }
    double minimum() const override { return -max_; }
    double valueToUnit(double value) const override;
    double unitToValue(double unit) const override;
    double exponent() const { return exponent_; }

private:
    double magnitude(double s) const;  // s >= 0
    double inverseMagnitude(double v) const;  // v >= 0

    double max_;
    double slope_;
    double exponent_;
};

}  // namespace qndl
