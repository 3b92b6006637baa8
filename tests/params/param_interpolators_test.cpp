// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/table/param_interpolators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace qndl;

namespace {

// Runs six scales through shared checks of their ends, midpoint, rise, round trip and clamping.
// The calls valueToUnitChecked and unitToValueChecked wrap the virtual conversions of
// Param01Interpolator, and their second argument asks for clamping. Later tests check the signed
// power formula by itself and use deliberately wrong scales to reach the wrapper's snapping and
// its assertions.
struct ScaleCase {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each test builds its
    // own scale.
    std::unique_ptr<Param01Interpolator> (*make)();
    double min;
    double max;
    double mid;  // the value at unit 0.5
};

// The midpoints follow from the shapes: 8 * 0.5^3 = 1 for the power scale, the geometric mean of
// about 916.5 for the log scale, and 0 for the signed scales, which are symmetric.
const ScaleCase kScales[] = {
    {"linear", [] { return ParamPowInterpolator::createLinear(-50, 50); }, -50, 50, 0},
    {"power", [] { return ParamPowInterpolator::createPow(0, 8, 3); }, 0, 8, 1},
    {"centred", [] { return ParamPowInterpolator::createCentred(0, 1, 10); }, 0, 10, 1},
    {"log", [] { return ParamLogInterpolator::create(60, 14000); }, 60, 14000, std::sqrt(60.0 * 14000)},
    {"signed power", [] { return ParamSignedPowInterpolator::create(0.025, 0.25, 0.01); }, -0.25, 0.25, 0},
    {"signed linear", [] { return ParamSignedPowInterpolator::create(1, 2, 1); }, -2, 2, 0},
};

TEST(ParamInterpolators, RangesEndsAndRoundTrips) {
    for (const ScaleCase& c : kScales) {
        SCOPED_TRACE(c.what);
        const auto scale = c.make();
        EXPECT_DOUBLE_EQ(scale->minimum(), c.min);
        EXPECT_DOUBLE_EQ(scale->maximum(), c.max);
        EXPECT_EQ(scale->valueToUnitChecked(c.min, false), 0.0);
        EXPECT_EQ(scale->valueToUnitChecked(c.max, false), 1.0);
        EXPECT_EQ(scale->unitToValueChecked(0.0, false), c.min);
        EXPECT_EQ(scale->unitToValueChecked(1.0, false), c.max);
        // The tolerance grows with the span: about 1.4e-5 for the log scale and 5e-10 for the
        // narrowest one.
        EXPECT_NEAR(scale->unitToValueChecked(0.5, false), c.mid, 1e-9 * (c.max - c.min));
        // Starts below any finite value so that the step at unit 0 passes. The strict rise matters
        // because a flat stretch would have no unique way back to a unit.
        double previous = -HUGE_VAL;
        for (int i = 0; i <= 100; ++i) {
            const double u = i / 100.0;
            const double v = scale->unitToValueChecked(u, false);
            EXPECT_GT(v, previous);  // strictly rising
            previous = v;
            EXPECT_NEAR(scale->valueToUnitChecked(v, false), u, 1e-9);
        }
    }
}

TEST(ParamInterpolators, ClampAndExtrapolate) {
    for (const ScaleCase& c : kScales) {
        SCOPED_TRACE(c.what);
        const auto scale = c.make();
        const double span = c.max - c.min;
        // Beyond the range the raw units leave 0..1; the clamped ones stay.
        EXPECT_GT(scale->valueToUnitChecked(c.max + span, false), 1.0);
        EXPECT_EQ(scale->valueToUnitChecked(c.max + span, true), 1.0);
        EXPECT_EQ(scale->valueToUnitChecked(c.min - span, true), 0.0);
        EXPECT_GT(scale->unitToValueChecked(1.5, false), c.max);
        EXPECT_EQ(scale->unitToValueChecked(1.5, true), c.max);
        EXPECT_EQ(scale->unitToValueChecked(-0.5, true), c.min);
        // NaN fails every ordering comparison, so it needs a defined result: with clamping it
        // becomes the bottom of the scale in both directions.
        EXPECT_EQ(scale->valueToUnitChecked(NAN, true), 0.0);
        EXPECT_EQ(scale->unitToValueChecked(NAN, true), c.min);
    }
    // A log scale puts 0 and below infinitely low.
    EXPECT_EQ(ParamLogInterpolator::create(1, 10)->valueToUnitChecked(0.0, true), 0.0);
}

TEST(ParamInterpolators, SignedPowerFormula) {
    const auto scale = ParamSignedPowInterpolator::create(10, 80, 19);
    // The exponent is chosen so that half deflection gives the first argument, 10. The linear part
    // supplies 19 * 0.5 = 9.5, so the power part, 61 = 80 - 19 at full deflection, must give 0.5
    // there: 61 * 0.5^k = 0.5, hence k = log2(122).
    const double k = std::log2(61.0 / 0.5);
    for (double u : {0.1, 0.3, 0.6, 0.75, 0.95}) {
        const double s = 2 * u - 1;
        const double expected = (s < 0 ? -1 : 1) * (61 * std::pow(std::fabs(s), k) + 19 * std::fabs(s));
        EXPECT_NEAR(scale->unitToValueChecked(u, false), expected, 1e-9) << u;
    }
    // Unit 0.75 means s = 0.5, giving 0.5 + 9.5 = 10; unit 0.25 mirrors it.
    EXPECT_NEAR(scale->unitToValueChecked(0.75, false), 10.0, 1e-9);
    EXPECT_NEAR(scale->unitToValueChecked(0.25, false), -10.0, 1e-9);
    // An exponent within 1e-5 of 1 is taken as exactly linear.
    const auto nearlyLinear = ParamSignedPowInterpolator::create(1.000001, 2, 0);
    EXPECT_EQ(static_cast<const ParamSignedPowInterpolator&>(*nearlyLinear).exponent(), 1.0);
}

// A scale whose two directions disagree.
class InconsistentScale : public Param01Interpolator {
public:
    double maximum() const override { return 1.0; }
    double minimum() const override { return 0.0; }
    // Both directions add 0.5, so a round trip moves a value up by 1 instead of returning it.
    double valueToUnit(double v) const override { return v + 0.5; }
    double unitToValue(double u) const override { return u + 0.5; }
};

TEST(ParamInterpolators, NearEdgeUnitsSnap) {
    class Sloppy : public InconsistentScale {
        // Returns units a hair outside 0..1, on the side chosen by the value.
        double valueToUnit(double v) const override { return v < 0.5 ? -5e-11 : 1 + 5e-11; }
    } sloppy;
    // Clamping is off, so the exact 0 and 1 come from snapping alone.
    EXPECT_EQ(sloppy.valueToUnitChecked(0.25, false), 0.0);
    EXPECT_EQ(sloppy.valueToUnitChecked(0.75, false), 1.0);
}

TEST(ParamInterpolatorsDeathTest, InconsistentScalesAreBrokenInvariants) {
    InconsistentScale scale;
    // 0.75 lies within 0..1 but converts to 1.25, beyond the other end. The second call shows that
    // asking for clamping does not hide the error.
    EXPECT_DEATH(scale.valueToUnitChecked(0.75, false), "ouch V2U ! .*\n.*failed assertion");
    EXPECT_DEATH(scale.unitToValueChecked(0.75, true), "ouch U2V ! .*\n.*failed assertion");
    // Outside the range nothing is checked.
    EXPECT_EQ(scale.valueToUnitChecked(2.0, false), 2.5);
    EXPECT_EQ(scale.unitToValueChecked(2.0, false), 2.5);
    // A value of 0 at half deflection would need an infinite exponent, log2(1 / 0).
    EXPECT_DEATH(ParamSignedPowInterpolator::create(0.0, 1.0, 0.0), "failed assertion");
}

}  // namespace
