// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qndl {
namespace {

struct MathCase {
    const char* name;
    void (*vector)(float*, const float*, unsigned);
    double (*reference)(double);
    double from, to;
    double tolerance;  // absolute, or relative where `relative`
    bool relative;
};

class VectorMathTest : public ::testing::TestWithParam<MathCase> {};

// A dense sweep of the range (with an odd count, so the tail path runs too)
// against the C library in double.
TEST_P(VectorMathTest, FollowsTheLibraryOverTheRange) {
    const MathCase& c = GetParam();
    constexpr unsigned kCount = 200001;
    std::vector<float> in(kCount), out(kCount);
    for (unsigned i = 0; i < kCount; ++i) in[i] = static_cast<float>(c.from + (c.to - c.from) * i / (kCount - 1));
    c.vector(out.data(), in.data(), kCount);
    double worst = 0.0;
    for (unsigned i = 0; i < kCount; ++i) {
        const double expected = c.reference(in[i]);
        double error = std::fabs(out[i] - expected);
        if (c.relative) error /= std::fabs(expected);
        worst = std::max(worst, error);
        ASSERT_TRUE(std::isfinite(out[i])) << in[i];
    }
    EXPECT_LT(worst, c.tolerance) << c.name;
}

// The governor's ranges: cosines of angular frequencies (0 .. 2 pi after a
// bend), sines of start phases (random phases add many turns), exponentials
// of per-block and per-sample decay exponents (-87 .. 0) and beyond.
INSTANTIATE_TEST_SUITE_P(
    Ranges, VectorMathTest,
    ::testing::Values(MathCase{"cosOfFrequencies", vmath::cosf, std::cos, 0.0, 2.0 * M_PI, 2e-7, false},
                      MathCase{"sinOfFrequencies", vmath::sinf, std::sin, 0.0, 2.0 * M_PI, 2e-7, false},
                      // 100 turns: the argument's own float rounding (4e-6 at
                      // 600) is included in the reference, so 3e-7 holds.
                      MathCase{"sinOfPhases", vmath::sinf, std::sin, -600.0, 600.0, 3e-7, false},
                      MathCase{"cosOfPhases", vmath::cosf, std::cos, -600.0, 600.0, 3e-7, false},
                      MathCase{"expOfDecays", vmath::expf, std::exp, -87.0, 0.0, 3e-7, true},
                      MathCase{"expOfSmallSteps", vmath::expf, std::exp, -0.06, 0.06, 2e-7, true},
                      MathCase{"expPositive", vmath::expf, std::exp, 0.0, 88.0, 3e-7, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VectorMath, ExpClampsFarArguments) {
    const float in[4] = {-1000.0f, -88.0f, 1000.0f, 0.0f};
    float out[4];
    vmath::expf(out, in, 4);
    EXPECT_GE(out[0], 0.0f);
    EXPECT_LT(out[0], 1e-37f);
    EXPECT_TRUE(std::isfinite(out[2]));
    EXPECT_EQ(out[3], 1.0f);
}

}  // namespace
}  // namespace qndl
