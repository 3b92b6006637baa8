// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/polyphase_resampler.h"
#include "dsp/filter_design.h"

#include "tests/support/measure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace qndl;

namespace {

struct Ratio {
    double out, in;  // rates
    int p, q;        // expected factors
};

// Two channels: a sine in channel 0 and one of another frequency in 1.
SimdVector stereoSines(unsigned frames, double f0, double f1) {
    SimdVector v(frames * 2);
    for (unsigned n = 0; n < frames; ++n) {
        v[2 * n] = float(0.5 * std::sin(2 * M_PI * f0 * n + 0.3));
        v[2 * n + 1] = float(0.25 * std::cos(2 * M_PI * f1 * n));
    }
    return v;
}

std::vector<double> channel(const SimdVector& v, int c, int channels) {
    std::vector<double> x(v.size() / channels);
    for (size_t n = 0; n < x.size(); ++n) x[n] = v[unsigned(n * channels + c)];
    return x;
}

}  // namespace

TEST(PQResampler, SinesKeepFrequencyAndLevel) {
    // Sines well inside the pass band (at most 0.35 of the lower Nyquist)
    // come out at the same frequency in Hz and the same level (within
    // 0.05 dB); what is left after removing the fitted sine is at least
    // 60 dB down (measured: -65.7 to -80.0 dB for 3:2, 2:1, 160:147 and
    // 147:160, set by the Kaiser window's stop band; -144 dB for 1:2).
    const Ratio ratios[] = {{3, 2, 3, 2}, {2, 1, 2, 1}, {1, 2, 1, 2},
                            {48000, 44100, 160, 147}, {44100, 48000, 147, 160}};
    for (const Ratio& r : ratios) {
        PQResampler rs;
        ASSERT_TRUE(rs.setRatio(r.out / r.in, 10));
        EXPECT_EQ(rs.up(), r.p);
        EXPECT_EQ(rs.down(), r.q);
        const unsigned frames = 6001;
        const double lower = std::fmin(1.0, r.out / r.in);  // of the input rate
        const double f0 = 0.35 * 0.5 * lower, f1 = 0.1 * 0.5 * lower;
        SimdVector out;
        rs.process(stereoSines(frames, f0, f1), out, 2);
        const uint64_t expectFrames = (uint64_t(frames) * r.p + r.q - 1) / r.q;
        ASSERT_EQ(out.size(), expectFrames * 2);
        const double scale = r.in / r.out;  // input cycles per output sample
        const auto left = channel(out, 0, 2), right = channel(out, 1, 2);
        const size_t edge = 200, end = left.size() - 200;
        const auto fitL = test::fitSine(left, edge, end, f0 * scale);
        const auto fitR = test::fitSine(right, edge, end, f1 * scale);
        EXPECT_NEAR(test::toDb(fitL.amplitude / 0.5), 0.0, 0.05) << r.p << ":" << r.q;
        EXPECT_NEAR(test::toDb(fitR.amplitude / 0.25), 0.0, 0.05) << r.p << ":" << r.q;
        EXPECT_LT(fitL.residualDb(), -60.0) << r.p << ":" << r.q;
        EXPECT_LT(fitR.residualDb(), -60.0) << r.p << ":" << r.q;
        RecordProperty("residual_" + std::to_string(r.p) + "_" + std::to_string(r.q),
                       std::to_string(fitL.residualDb()) + " " + std::to_string(fitR.residualDb()));
    }
}

TEST(PQResampler, PolyphaseSumsEqualTheDirectFilter) {
    // Against the textbook form in double: zero-stuff by p, filter with the
    // whole design (times p / max(p, q)), keep every q-th sample after the
    // filter delay. Agreement within 2e-6 (float taps and sums).
    for (const auto& pq : {std::array<int, 2>{3, 2}, std::array<int, 2>{1, 2}, std::array<int, 2>{4, 3}}) {
        const int p = pq[0], q = pq[1], factor = std::max(p, q);
        PQResampler rs;
        ASSERT_TRUE(rs.setRatio(double(p) / q, 10));
        const auto x = test::noise(300);
        SimdVector in(300), out;
        for (unsigned n = 0; n < 300; ++n) in[n] = x[n];
        rs.process(in, out, 1);
        std::vector<double> h;
        designKaiserLowpass(10, factor, h, 5.0);
        const long delay = long(h.size() - 1) / 2;
        for (unsigned m = 0; m < out.size(); ++m) {
            double ref = 0;
            for (long i = 0; i < long(h.size()); ++i) {
                const long t = long(m) * q + delay - i;  // upsampled time
                if (t >= 0 && t % p == 0 && t / p < 300) ref += h[i] * x[t / p];
            }
            ASSERT_NEAR(out[m], ref * p / factor, 2e-6) << p << ":" << q << " at " << m;
        }
    }
}

TEST(PQResampler, FilterDelayIsCompensated) {
    // An impulse at input frame 100 peaks at output frame 100 p / q.
    PQResampler rs;
    ASSERT_TRUE(rs.setRatio(2.0, 10));
    SimdVector in(400), out;
    in[100] = 1.0f;
    rs.process(in, out, 1);
    ASSERT_EQ(out.size(), 800u);
    unsigned peak = 0;
    for (unsigned n = 0; n < out.size(); ++n)
        if (std::fabs(out[n]) > std::fabs(out[peak])) peak = n;
    EXPECT_EQ(peak, 200u);
    EXPECT_NEAR(out[200], 1.0f, 1e-6);
}

TEST(PQResampler, StreamInOddPiecesEqualsTheWholeStream) {
    for (double ratio : {1.5, 0.5, 48000.0 / 44100.0}) {
        PQResampler whole, pieces, buffer;
        ASSERT_TRUE(whole.setRatio(ratio, 10));
        ASSERT_TRUE(pieces.setRatio(ratio, 10));
        ASSERT_TRUE(buffer.setRatio(ratio, 10));
        whole.setChannelCount(2);
        pieces.setChannelCount(2);
        const unsigned frames = 5000;
        const SimdVector in = stereoSines(frames, 0.01, 0.13);
        std::vector<float> a(whole.maxOutputFrames(frames) * 2), b(a.size());
        const unsigned na = whole.processStream(in.data(), frames, a.data(), whole.maxOutputFrames(frames));
        const unsigned sizes[] = {1, 7, 13, 101, 3, 999, 2, 17};
        unsigned fed = 0, nb = 0;
        for (unsigned i = 0; fed < frames; ++i) {
            const unsigned piece = std::min(sizes[i % 8], frames - fed);
            nb += pieces.processStream(in.data() + 2 * fed, piece, b.data() + 2 * nb,
                                       pieces.maxOutputFrames(piece));
            fed += piece;
        }
        ASSERT_EQ(na, nb) << ratio;
        for (unsigned i = 0; i < 2 * na; ++i) ASSERT_EQ(a[i], b[i]) << ratio << " at " << i;
        // The stream is the whole-buffer conversion without its flushed end.
        SimdVector out;
        buffer.process(in, out, 2);
        ASSERT_LE(na * 2, out.size());
        for (unsigned i = 0; i < 2 * na; ++i) ASSERT_EQ(a[i], out[i]) << ratio << " at " << i;
    }
}

// One resampler asked again for its ratio, or back for it after another,
// converts as a fresh one (the second ask keeps the filter it has).
TEST(PQResampler, ARatioAskedAgainConvertsAsAFreshResampler) {
    const SimdVector in = stereoSines(3000, 0.01, 0.13);
    const double first = 48000.0 / 44100.0;
    PQResampler reused;
    const double asks[] = {first, first, 0.5, first, 1.0, first};
    for (double ratio : asks) {
        PQResampler fresh;
        ASSERT_TRUE(fresh.setRatio(ratio, 10));
        ASSERT_TRUE(reused.setRatio(ratio, 10));
        SimdVector expected, out;
        fresh.process(in, expected, 2);
        reused.process(in, out, 2);
        ASSERT_EQ(out.size(), expected.size()) << ratio;
        for (unsigned i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], expected[i]) << ratio << " at " << i;
    }
}

TEST(PQResampler, RefusedRatiosPassSamplesThrough) {
    for (double ratio : {0.0, -2.0, double(NAN), double(INFINITY), 1e-9}) {
        PQResampler rs;
        EXPECT_FALSE(rs.setRatio(ratio, 10)) << ratio;
        EXPECT_EQ(rs.up(), 1);
        EXPECT_EQ(rs.down(), 1);
        SimdVector in = stereoSines(33, 0.1, 0.2), out;
        rs.process(in, out, 2);
        ASSERT_EQ(out.size(), in.size());
        for (unsigned i = 0; i < in.size(); ++i) EXPECT_EQ(out[i], in[i]);
    }
    PQResampler near;  // an irrational ratio gets the closest small fraction
    EXPECT_TRUE(near.setRatio(M_SQRT2, 10));
    EXPECT_NEAR(double(near.up()) / near.down(), M_SQRT2, 1e-6);
    EXPECT_LE(std::max(near.up(), near.down()), PQResampler::kMaxFactor);
}
