// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/block_biquad.h"
#include "dsp/filter_design.h"

#include "tests/support/measure.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

using namespace qndl;

namespace {

// Direct form I over the stored (float) coefficients, in double.
std::vector<double> directForm(const BlockBiquad& f, const std::vector<float>& x) {
    std::vector<double> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        y[n] = f.b0() * x[n] + f.b1() * x1 + f.b2() * x2 - f.a1() * y1 - f.a2() * y2;
        x2 = x1; x1 = x[n]; y2 = y1; y1 = y[n];
    }
    return y;
}

// Steady-state gain of the filter for a sine of the given frequency
// (cycles per sample; 0 is DC and 0.5 the alternating sequence).
double measuredGain(BlockBiquad f, double freq) {
    const size_t n = 16384, settle = 8192;
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = float(std::cos(2 * M_PI * freq * i));
    f.reset();
    f.process(x.data(), unsigned(n));
    std::vector<double> y(x.begin(), x.end());
    if (freq == 0.0 || freq == 0.5) {
        double s = 0;
        for (size_t i = settle; i < n; ++i) s += std::fabs(y[i]);
        return s / (n - settle);
    }
    return test::fitSine(y, settle, n, freq).amplitude;
}

}  // namespace

TEST(BlockBiquad, MatchesTheDirectFormForLowPassAndShelf) {
    // Block evaluation reorders the float sums; over 4096 samples of noise it
    // stays within 5e-5 of the output peak of the double direct form
    // (measured: 1.3e-5 for the 12 dB shelf at 0.01, whose poles lie
    // closest to the unit circle; below 1e-5 for the others).
    const auto x = test::noise(4096);
    for (int kind = 0; kind < 3; ++kind) {
        BlockBiquad f;
        if (kind == 0) f.setLowPass(0.05);
        if (kind == 1) f.setLowShelf(12.0, 0.01);
        if (kind == 2) f.setLowShelf(-30.0, 0.2);
        const auto ref = directForm(f, x);
        std::vector<float> y = x;
        f.process(y.data(), unsigned(y.size()));
        double worst = 0, peak = 0;
        for (size_t n = 0; n < y.size(); ++n) {
            worst = std::fmax(worst, std::fabs(y[n] - ref[n]));
            peak = std::fmax(peak, std::fabs(ref[n]));
        }
        EXPECT_LT(worst / peak, 5e-5) << kind;
    }
}

TEST(BlockBiquad, ButterworthLowPassResponse) {
    BlockBiquad f;
    f.setLowPass(0.1);
    EXPECT_NEAR(test::toDb(measuredGain(f, 0.0)), 0.0, 1e-3);
    EXPECT_NEAR(test::toDb(measuredGain(f, 0.1)), -3.0103, 0.01);
    EXPECT_LT(measuredGain(f, 0.5), 1e-5);  // the bilinear low pass has its zero at Nyquist
}

TEST(BlockBiquad, LowShelfResponseAndClamps) {
    struct Case { double gainDb, corner, expectDcDb; };
    // Gain at DC, unity at Nyquist, half the gain in dB at the corner.
    const Case cases[] = {{12.0, 0.02, 12.0}, {-24.0, 0.1, -24.0}, {55.0, 0.05, 40.0}};
    for (const Case& c : cases) {
        BlockBiquad f;
        f.setLowShelf(c.gainDb, c.corner);
        EXPECT_NEAR(test::toDb(measuredGain(f, 0.0)), c.expectDcDb, 0.01) << c.gainDb;
        EXPECT_NEAR(test::toDb(measuredGain(f, 0.5)), 0.0, 0.01) << c.gainDb;
        EXPECT_NEAR(test::toDb(measuredGain(f, c.corner)), c.expectDcDb / 2, 0.05) << c.gainDb;
    }
    // Clamps: gains below -400 dB act as -400 dB, corners above 0.475 as 0.475.
    auto sameCoefficients = [](const BlockBiquad& a, const BlockBiquad& b) {
        for (int i = 0; i < 5; ++i)
            if (a.coefficients()[i] != b.coefficients()[i]) return false;
        return true;
    };
    BlockBiquad deep, floor, high, limit;
    deep.setLowShelf(-500.0, 0.05);
    floor.setLowShelf(-400.0, 0.05);
    high.setLowShelf(6.0, 0.6);
    limit.setLowShelf(6.0, 0.475);
    EXPECT_TRUE(sameCoefficients(deep, floor));
    EXPECT_TRUE(sameCoefficients(high, limit));
}

TEST(BlockBiquad, ResetGivesTheSameOutputAsAFreshFilter) {
    BlockBiquad f, fresh;
    f.setLowShelf(9.0, 0.03);
    fresh.setLowShelf(9.0, 0.03);
    auto x = test::noise(256);
    f.process(x.data(), 256);
    EXPECT_EQ(f.groupCount(), 64u);
    f.reset();
    EXPECT_EQ(f.groupCount(), 0u);
    std::vector<float> a(64, 0.0f), b(64, 0.0f);
    a[0] = b[0] = 1.0f;
    f.process(a.data(), 64);
    fresh.process(b.data(), 64);
    EXPECT_EQ(a, b);
    EXPECT_DEATH(f.process(a.data(), 6), "dsp/block_biquad\\.cpp:[0-9]+: failed assertion `\\(n & 3u\\) == 0'");
}

TEST(BlockBiquad, SilenceAfterASoundEndsInZeroNotInDenormals) {
    // Without the flush at the end of process, a low pass and a boosting
    // shelf fed an impulse and then silence were measured to cycle on
    // denormal outputs (about 1e-45) for ever: 1.28M of 1.28M samples.
    for (int kind = 0; kind < 3; ++kind) {
        BlockBiquad f;
        if (kind == 0) f.setLowPass(0.01);
        if (kind == 1) f.setLowShelf(12.0, 0.01);
        if (kind == 2) f.setLowShelf(-12.0, 0.2);
        std::vector<float> block(64, 0.0f);
        block[0] = 1.0f;
        int denormals = 0, lastSound = -1;
        for (int b = 0; b < 2000; ++b) {
            f.process(block.data(), 64);
            for (float v : block) {
                if (v != 0.0f && std::fabs(v) < FLT_MIN) ++denormals;
                if (v != 0.0f) lastSound = b;
            }
            std::fill(block.begin(), block.end(), 0.0f);
        }
        EXPECT_LT(denormals, 64) << kind;  // at most within the block that decays past the floor
        EXPECT_LT(lastSound, 100) << kind;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(f.state()[i], 0.0f) << kind;
    }
    BlockBiquad f;  // an explicit flush with a higher floor
    f.setLowPass(0.01);
    std::vector<float> block(64, 0.0f);
    block[0] = 1e-9f;
    f.process(block.data(), 64);
    f.flushState(1e-8f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.state()[i], 0.0f);
}

TEST(ShelvingDesign, FirstAndSecondOrderGains) {
    // The double-precision design holds its promises down to the -400 dB
    // floor (a float filter of such depth cannot: its poles sit at Nyquist).
    for (double gain : {-9.0, 12.0, -400.0})
    for (int order : {1, 2}) {
        std::vector<double> den, num;
        designShelvingFilter(gain, 0.05, order, den, num);
        ASSERT_EQ(den.size(), size_t(order + 1));
        ASSERT_EQ(num.size(), size_t(order + 1));
        EXPECT_EQ(den[0], 1.0);
        auto gainAt = [&](double f) {
            std::complex<double> z = std::polar(1.0, -2 * M_PI * f), zn = 1, n = 0, d = 0;
            for (int i = 0; i <= order; ++i, zn *= z) { n += num[i] * zn; d += den[i] * zn; }
            return test::toDb(std::abs(n / d));
        };
        EXPECT_NEAR(gainAt(0.0), gain, 1e-3) << order << " " << gain;
        EXPECT_NEAR(gainAt(0.5), 0.0, 1e-3) << order << " " << gain;
        EXPECT_NEAR(gainAt(0.05), gain / 2, 1e-3) << order << " " << gain;
    }
    std::vector<double> den, num;
    EXPECT_DEATH(designShelvingFilter(3.0, 0.1, 3, den, num),
                 "dsp/retlif:351: failed assertion `order == 1 \\|\\| order == 2'");
    const FirstOrderSection s = designFirstOrderShelf(-9.0, 0.05);
    designShelvingFilter(-9.0, 0.05, 1, den, num);
    EXPECT_EQ(s.b0, num[0]);
    EXPECT_EQ(s.b1, num[1]);
    EXPECT_EQ(s.a1, den[1]);
}

TEST(BlockBiquad, CornersTooLowForFloatStayBounded) {
    // Below a few hertz at 44.1 kHz the rounded float block response would
    // put a pole on or outside the unit circle: measured before the corner
    // was raised, a low pass at 1e-5 and a 12 dB shelf at 1e-6 of the rate
    // ran away to infinity within 2M samples. Such corners are raised to the
    // lowest stable one; a DC step and its release then stay bounded.
    struct Case { bool lowPass; double gainDb, corner; };
    const Case cases[] = {{true, 0, 1e-7}, {true, 0, 1e-5}, {true, 0, 4e-5}, {false, 40, 1e-6},
                          {false, 40, 6e-5}, {false, 12, 1e-6}, {false, -12, 1e-5}};
    for (const Case& c : cases) {
        BlockBiquad f;
        if (c.lowPass) f.setLowPass(c.corner);
        else f.setLowShelf(c.gainDb, c.corner);
        EXPECT_TRUE(f.isStable()) << c.gainDb << " " << c.corner;
        std::vector<float> x(1 << 18, 1.0f);
        std::fill(x.begin() + x.size() / 2, x.end(), 0.0f);
        f.process(x.data(), unsigned(x.size()));
        float peak = 0;
        for (float v : x) peak = std::isfinite(v) ? std::fmax(peak, std::fabs(v)) : INFINITY;
        EXPECT_LE(peak, 5.0 * std::fmax(1.0, std::pow(10.0, c.gainDb / 20))) << c.gainDb << " " << c.corner;
    }
    // Ordinary corners keep their design exactly.
    for (double corner : {1e-3, 0.02, 0.3}) {
        BlockBiquad f;
        f.setLowShelf(40.0, corner);
        double den[3], num[3];
        designLowShelf2(40.0, corner, den, num);
        EXPECT_EQ(f.b0(), float(num[0])) << corner;
        EXPECT_EQ(f.a1(), float(den[1])) << corner;
        EXPECT_EQ(f.a2(), float(den[2])) << corner;
    }
}

// One call that flushes after every group gives the bits of a run of
// four-sample calls: a sound, its decay through the silence floor, a NaN
// and a sound again, for a low pass and both shelves.
TEST(BlockBiquad, FlushingEachGroupEqualsGroupByGroup) {
    for (int kind = 0; kind < 3; ++kind) {
        BlockBiquad whole, groups;
        for (BlockBiquad* f : {&whole, &groups}) {
            if (kind == 0) f->setLowPass(0.01);
            if (kind == 1) f->setLowShelf(12.0, 0.01);
            if (kind == 2) f->setLowShelf(-12.0, 0.2);
        }
        std::vector<float> x = test::noise(64);
        x.resize(64 * 400, 0.0f);  // decays through 1e-30 in the silence
        x[64 * 300] = 1e-29f;
        x[64 * 350 + 5] = NAN;
        for (size_t at = 0; at < x.size(); at += 64) {
            std::vector<float> a(x.begin() + at, x.begin() + at + 64), b = a;
            whole.processFlushingEachGroup(a.data(), 64);
            for (unsigned g = 0; g < 64; g += 4) groups.process(b.data() + g, 4);
            ASSERT_EQ(0, std::memcmp(a.data(), b.data(), sizeof(float) * 64)) << kind << " block " << at / 64;
        }
        EXPECT_EQ(whole.groupCount(), groups.groupCount());
    }
}

// One pass through a chain of filters gives the bits of the filters run one
// after another over the block: outputs, states and counters, for chains of
// none to three low passes and shelves, blocks of 4 to 1024 samples, and a
// sound that decays into the silence floor and meets denormal inputs.
TEST(BlockBiquad, ChainEqualsTheFiltersInTurn) {
    struct Design { bool lowPass; double gainDb, corner; };
    const std::vector<std::vector<Design>> chains = {
        {},
        {{true, 0.0, 0.01}},
        {{false, 12.0, 0.01}, {false, -24.0, 0.3}},
        {{false, -150.0, 0.2}, {true, 0.0, 0.05}},
        {{false, -150.0, 0.1}, {true, 0.0, 0.05}, {false, 9.0, 0.02}},
    };
    std::vector<float> x = test::noise(1024);
    x.resize(1024 * 24, 0.0f);
    for (size_t i = 1024 * 20; i < x.size(); i += 7) x[i] = (i & 8) ? 1e-40f : -3e-39f;
    for (const auto& chain : chains)
    for (unsigned block : {4u, 8u, 64u, 252u, 1024u}) {
        BlockBiquad fused[3], inTurn[3];
        for (size_t k = 0; k < chain.size(); ++k)
            for (BlockBiquad* f : {&fused[k], &inTurn[k]}) {
                if (chain[k].lowPass) f->setLowPass(chain[k].corner);
                else f->setLowShelf(chain[k].gainDb, chain[k].corner);
            }
        const int count = static_cast<int>(chain.size());
        for (size_t at = 0; at + block <= x.size(); at += block) {
            std::vector<float> a(x.begin() + at, x.begin() + at + block), b = a;
            BlockBiquad::processChain(fused, count, a.data(), block);
            for (int k = 0; k < count; ++k) inTurn[k].process(b.data(), block);
            ASSERT_EQ(0, std::memcmp(a.data(), b.data(), sizeof(float) * block)) << count << " " << block << " " << at;
        }
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(0, std::memcmp(fused[k].state().data(), inTurn[k].state().data(), sizeof(float) * 4));
            EXPECT_EQ(fused[k].groupCount(), inTurn[k].groupCount());
        }
    }
}
