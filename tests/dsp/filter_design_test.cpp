// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/least_squares_fir.h"
#include "dsp/filter_design.h"
#include "dsp/simd_fir.h"

#include "tests/support/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace qndl;

namespace {

double sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

bool symmetric(const std::vector<double>& h) {
    for (size_t i = 0; i < h.size(); ++i)
        if (std::fabs(h[i] - h[h.size() - 1 - i]) > 1e-12) return false;
    return true;
}

// Largest response (dB relative to the DC response) over bins at or above
// the normalised frequency (1 = Nyquist).
double stopBandDb(const std::vector<double>& h, double from) {
    const size_t size = 1 << 17;
    const auto mag = test::magnitudeSpectrum(h, size);
    double worst = 0;
    for (size_t k = size_t(std::ceil(from * (size / 2))); k < mag.size(); ++k) worst = std::fmax(worst, mag[k]);
    return test::toDb(worst / mag[0]);
}

}  // namespace

TEST(HammingLowpass, UnitGainAtDcAndStopBand) {
    // Hamming side lobes lie near -53 dB; the main lobe is 4 / n wide
    // (in units of Nyquist), so the stop band starts at h + 4 / n
    // (measured: -50.3, -50.6 and -52.1 dB for 31, 32 and 64 taps).
    for (unsigned n : {31u, 32u, 64u}) {
        const auto h = designHammingLowpass(n, 0.25);
        ASSERT_EQ(h.size(), n);
        EXPECT_NEAR(sum(h), 1.0, 1e-12);
        EXPECT_TRUE(symmetric(h));
        EXPECT_LT(stopBandDb(h, 0.25 + 4.0 / n), -50.0) << n;
    }
    EXPECT_TRUE(designHammingLowpass(0, 0.5).empty());
}

TEST(KaiserLowpass, LengthGainAndStopBandForResampling) {
    // Length factor 10, beta 5: 2 x 10 x P + 1 taps, DC gain P (measured
    // within -7e-4 relative); the stop band from 1.2 / P on is below -50 dB
    // (measured -55.6 to -56.2 dB).
    for (int p : {2, 3, 160}) {
        std::vector<double> h;
        designKaiserLowpass(10, p, h, 5.0);
        ASSERT_EQ(h.size(), size_t(20 * p + 1));
        EXPECT_TRUE(symmetric(h));
        EXPECT_NEAR(sum(h) / p, 1.0, 2e-3) << p;
        EXPECT_LT(stopBandDb(h, 1.2 / p), -50.0) << p;
        // The centre tap of an ideal low pass at 1 / P is 1 / P; scaled: 1.
        EXPECT_NEAR(h[10 * p], 1.0, 1e-12) << p;
    }
}

TEST(LeastSquaresFir, DiagonalShortcutEqualsTheDenseSolve) {
    const LeastSquaresBands lowpass{{0.0, 0.3, 0.3, 1.0}, {1.0, 1.0, 0.0, 0.0}, {1.0, 1.0}};
    for (unsigned n : {1u, 2u, 31u, 32u}) {
        std::vector<double> fast, dense;
        ASSERT_TRUE(designLeastSquaresFir(n, lowpass, fast));
        ASSERT_TRUE(detail::designLeastSquaresFirDense(n, lowpass, dense));
        ASSERT_EQ(fast.size(), n);
        for (unsigned i = 0; i < n; ++i) EXPECT_NEAR(fast[i], dense[i], 1e-12) << n;
    }
}

TEST(LeastSquaresFir, TransitionBandDesignMeetsItsBands) {
    // Pass 0..0.3, stop 0.4..1 with ten times the weight, 61 taps, through
    // the dense normal equations: measured stop band -49.1 dB.
    const LeastSquaresBands bands{{0.0, 0.3, 0.4, 1.0}, {1.0, 1.0, 0.0, 0.0}, {1.0, 10.0}};
    std::vector<double> h;
    ASSERT_TRUE(designLeastSquaresFir(61, bands, h));
    EXPECT_TRUE(symmetric(h));
    const auto mag = test::magnitudeSpectrum(h, 4096);
    double passWorst = 0;
    for (size_t k = 0; k <= size_t(0.3 * 2048); ++k) passWorst = std::fmax(passWorst, std::fabs(test::toDb(mag[k])));
    EXPECT_LT(passWorst, 0.1);
    EXPECT_LT(stopBandDb(h, 0.4), -48.0);
}

TEST(LeastSquaresFir, MalformedBandsAreRefused) {
    std::vector<double> h;
    EXPECT_FALSE(designLeastSquaresFir(0, {{0, 1}, {1, 1}, {1}}, h));
    EXPECT_FALSE(designLeastSquaresFir(9, {{0, 0.5, 0.4, 1}, {1, 1, 0, 0}, {1, 1}}, h));
    EXPECT_FALSE(designLeastSquaresFir(9, {{0, 1}, {1, 1}, {0}}, h));
    EXPECT_FALSE(designLeastSquaresFir(9, {{0, 1}, {1}, {1}}, h));
    EXPECT_TRUE(h.empty());
}

// Blocks of 64 and 96 (32 at a time with AVX2), 48 (32, 16), 24 (16, 8)
// and 12 (eight, then four) give the four-at-a-time outputs bit for bit,
// across many history moves.
TEST(SimdFir, BlocksGiveTheFourAtATimeOutputsBitForBit) {
    for (unsigned taps : {1u, 2u, 3u, 5u, 32u, 36u, 37u}) {
        const auto h = designHammingLowpass(taps, 0.3);
        for (unsigned block : {64u, 96u, 48u, 24u, 12u}) {
            SimdFir blocks, fours;
            blocks.setTaps(h);
            fours.setTaps(h);
            const auto x = test::noise(3072);
            std::vector<float> y = x, expected = x;
            for (size_t i = 0; i + block <= y.size(); i += block) blocks.process(y.data() + i, block);
            for (size_t i = 0; i + 4 <= y.size(); i += 4) fours.process4(expected.data() + i);
            ASSERT_EQ(std::memcmp(y.data(), expected.data(), sizeof(float) * y.size()), 0) << taps << " taps, blocks of "
                                                                                             << block;
        }
    }
}

TEST(SimdFir, AgreesWithDirectConvolution) {
    // Within 1e-5 of a double convolution, across many history moves.
    for (unsigned taps : {1u, 5u, 37u}) {
        const auto h = designHammingLowpass(taps, 0.3);
        SimdFir fir;
        fir.setTaps(h);
        const auto x = test::noise(2000);
        std::vector<float> y = x;
        fir.process(y.data(), unsigned(y.size()));
        for (size_t n = 0; n < x.size(); ++n) {
            double ref = 0;
            for (size_t k = 0; k < taps && k <= n; ++k) ref += h[k] * x[n - k];
            ASSERT_NEAR(y[n], ref, 1e-5) << taps << " at " << n;
        }
        fir.clearHistory();
        std::vector<float> impulse(8, 0.0f);
        impulse[0] = 1.0f;
        fir.process4(impulse.data());
        fir.process4(impulse.data() + 4);
        for (unsigned k = 0; k < std::min(taps, 8u); ++k) EXPECT_NEAR(impulse[k], h[k], 1e-7);
    }
}
