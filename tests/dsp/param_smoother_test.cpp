// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/param_smoother.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qndl;

TEST(ParamSmoother, LinearGlideReachesTheTargetExactlyAtTheLastStep) {
    ParamSmoother s(0.1f);
    // Each step is (0.7 - 0.1) / 3 = 0.2. A call returns the value and then steps, so three calls
    // return 0.1, 0.3 and 0.5 and leave 0.7 behind.
    s.setTargetLinear(0.7f, 3);
    EXPECT_FLOAT_EQ(s.nextLinear(), 0.1f);  // the current value first
    EXPECT_FLOAT_EQ(s.nextLinear(), 0.3f);
    EXPECT_FLOAT_EQ(s.nextLinear(), 0.5f);
    EXPECT_EQ(s.current(), 0.7f);
    EXPECT_TRUE(s.isSteady());
    EXPECT_EQ(s.nextLinear(), 0.7f);
    // Zero steps means a jump: the target is current at once, without any call to advance.
    s.setTargetLinear(-2.0f, 0);
    EXPECT_EQ(s.current(), -2.0f);
    EXPECT_TRUE(s.isSteady());
}

TEST(ParamSmoother, ExponentialGlideIsGeometricAndLandsOnTheTarget) {
    ParamSmoother s(1.0f);
    // The factor per step is 0.001 to the power 1/100, about 0.933.
    s.setTargetExponential(0.001f, 100);
    float prev = s.nextExponential();
    const float ratio = s.current() / prev;
    // With the call above, this makes 99 steps, leaving the last one to be checked for an exact
    // landing.
    for (int i = 1; i < 99; ++i) {
        const float v = s.nextExponential();
        EXPECT_NEAR(s.current() / v, ratio, 1e-4);
        prev = v;
    }
    s.advanceExponential();
    EXPECT_EQ(s.current(), 0.001f);
    EXPECT_TRUE(s.isSteady());
}

TEST(ParamSmoother, ExponentialFadesToAndFromZero) {
    ParamSmoother fade(1.0f);
    fade.setTargetExponential(0.0f, 1764);
    // A geometric glide cannot reach zero, so it heads for a tiny floor. One step before the end
    // the value is about 1.008e-6, and only the last step sets true zero.
    for (int i = 0; i < 1763; ++i) fade.advanceExponential();
    EXPECT_GT(fade.current(), 0.0f);
    EXPECT_LT(fade.current(), 2e-6f);
    fade.advanceExponential();
    EXPECT_EQ(fade.current(), 0.0f);

    fade.setTargetExponential(1.0f, 10);  // starts from the 1e-6 floor
    EXPECT_FLOAT_EQ(fade.nextExponential(), 1e-6f);
    fade.advance(9);
    EXPECT_EQ(fade.current(), 1.0f);
}

TEST(ParamSmoother, ExponentialJumpRules) {
    struct Case { float from, to; unsigned n; const char* why; };
    // These pairs skip the glide: a constant factor cannot cross zero, and the last pair lies just
    // 5e-7 apart.
    const Case cases[] = {
        {1.0f, 2.0f, 0, "no steps"},
        {1.0f, -1.0f, 100, "signs differ"},
        {-0.5f, 0.5f, 100, "signs differ"},
        {0.25f, 0.2500005f, 100, "closer than 1e-6"},
    };
    for (const Case& c : cases) {
        ParamSmoother s(c.from);
        s.setTargetExponential(c.to, c.n);
        EXPECT_TRUE(s.isSteady()) << c.why;
        EXPECT_EQ(s.current(), c.to) << c.why;
    }
    // The tiny starting value must take the target's sign, or the ratio would be negative and the
    // glide not finite.
    ParamSmoother down(0.0f);  // from zero to a negative value: a glide below zero
    down.setTargetExponential(-0.5f, 8);
    down.advance(4);
    EXPECT_LT(down.current(), 0.0f);
    EXPECT_TRUE(std::isfinite(down.current()));
    ParamSmoother up(-1.0f);  // from a negative value to zero
    up.setTargetExponential(0.0f, 8);
    up.advance(7);
    EXPECT_LT(up.current(), 0.0f);
    up.advanceExponential();
    EXPECT_EQ(up.current(), 0.0f);
    ParamSmoother negative(-1.0f);  // same sign: a real glide
    negative.setTargetExponential(-0.01f, 10);
    EXPECT_EQ(negative.stepsLeft(), 10u);
    negative.advance(5);
    // Half the steps cover half the ratio: 0.01 to the power 5/10 is 0.1.
    EXPECT_NEAR(negative.current(), -0.1f, 1e-5);
}

TEST(ParamSmoother, AdvanceEqualsSingleSteps) {
    ParamSmoother a(2.0f), b(2.0f);
    a.setTargetLinear(10.0f, 64);
    b.setTargetLinear(10.0f, 64);
    // A step is 8 / 64 = 0.125, so both smoothers stand near 4.5 after 20 steps.
    a.advance(20);
    for (int i = 0; i < 20; ++i) b.next();
    EXPECT_NEAR(a.current(), b.current(), 1e-5);
    // Only 44 steps remain, so asking for 1000 must stop at the target and not run past it.
    a.advance(1000);
    EXPECT_EQ(a.current(), 10.0f);
    EXPECT_TRUE(a.isSteady());
}
