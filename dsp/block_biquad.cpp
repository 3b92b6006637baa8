// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/block_biquad.h"

#include "bas/notices.h"
#include "dsp/filter_design.h"

#include <xmmintrin.h>

#include <cmath>
#include <complex>

namespace qndl {

namespace {

double clampCorner(double corner) {
    if (!(corner > 1e-7)) return 1e-7;
    return corner > BlockBiquad::kMaxCorner ? BlockBiquad::kMaxCorner : corner;
}

}  // namespace

BlockBiquad::BlockBiquad() : coeffs_{0, 0, 0, 0, 1}, state_(4), response_(32) { computeResponse(); }

// Designs at the corner, raising it in 5 % steps while the rounded block
// response is not stable. This only happens for corners of a few hertz at
// 44.1 kHz, where the poles crowd z = 1 closer than float resolves; the top
// corner 0.475 is always stable.
template <class Design>
void BlockBiquad::setStable(double corner, Design design) noexcept {
    double c = clampCorner(corner);
    design(c);
    for (int i = 0; i < 400 && c < kMaxCorner && !isStable(); ++i) {
        c = std::fmin(c * 1.05, kMaxCorner);
        design(c);
    }
}

void BlockBiquad::setLowPass(double corner) noexcept {
    setStable(corner, [this](double c) {
        const double k = std::tan(M_PI * c);
        const double q = M_SQRT1_2;
        const double norm = 1.0 / (1.0 + k / q + k * k);
        const double b0 = k * k * norm;
        setCoefficients(b0, 2.0 * b0, b0, 2.0 * (k * k - 1.0) * norm, (1.0 - k / q + k * k) * norm);
    });
}

void BlockBiquad::setLowShelf(double gainDb, double corner) noexcept {
    double g = std::isnan(gainDb) ? 0.0 : gainDb;
    g = g < kMinShelfDb ? kMinShelfDb : (g > kMaxShelfDb ? kMaxShelfDb : g);
    setStable(corner, [this, g](double c) {
        double den[3], num[3];
        designLowShelf2(g, c, den, num);
        setCoefficients(num[0], num[1], num[2], den[1], den[2]);
    });
}

// The new (y[n+3], y[n+2]) is M (y[n-1], y[n-2]) with M taken from the
// last two columns of the response. The filter is taken as stable when both
// eigenvalues of M lie at least kStabilityMargin inside the unit circle:
// closer to it, the float rounding of the sums (about 1e-7 of the state per
// step) outweighs the decay and the state no longer dies away.
bool BlockBiquad::isStable() const noexcept {
    const double m00 = response_[24 + 3], m01 = response_[28 + 3];
    const double m10 = response_[24 + 2], m11 = response_[28 + 2];
    const double tr = m00 + m11, det = m00 * m11 - m01 * m10;
    const std::complex<double> root = std::sqrt(std::complex<double>(tr * tr - 4.0 * det));
    const double radius = std::fmax(std::abs(0.5 * (tr + root)), std::abs(0.5 * (tr - root)));
    return radius < 1.0 - kStabilityMargin;
}

void BlockBiquad::setCoefficients(double b0, double b1, double b2, double a1, double a2) noexcept {
    coeffs_[0] = static_cast<float>(b2);
    coeffs_[1] = static_cast<float>(-a2);
    coeffs_[2] = static_cast<float>(b1);
    coeffs_[3] = static_cast<float>(-a1);
    coeffs_[4] = static_cast<float>(b0);
    reset();
}

void BlockBiquad::reset() noexcept {
    groups_ = 0;
    state_.clear();
    computeResponse();
}

// Column k holds the four outputs of the group when only the k-th of
// (in[3], in[2], in[1], in[0], x[-1], x[-2], y[-1], y[-2]) is 1.
void BlockBiquad::computeResponse() noexcept {
    const double b2 = coeffs_[0], na2 = coeffs_[1], b1 = coeffs_[2], na1 = coeffs_[3], b0 = coeffs_[4];
    for (int k = 0; k < 8; ++k) {
        double x[6] = {0, 0, 0, 0, 0, 0};  // x[-2], x[-1], in[0..3]
        double y[6] = {0, 0, 0, 0, 0, 0};  // y[-2], y[-1], out[0..3]
        if (k < 4) x[2 + (3 - k)] = 1.0;
        else if (k == 4) x[1] = 1.0;
        else if (k == 5) x[0] = 1.0;
        else if (k == 6) y[1] = 1.0;
        else y[0] = 1.0;
        for (int n = 2; n < 6; ++n)
            y[n] = b0 * x[n] + b1 * x[n - 1] + b2 * x[n - 2] + na1 * y[n - 1] + na2 * y[n - 2];
        for (int lane = 0; lane < 4; ++lane) response_[4 * k + lane] = static_cast<float>(y[2 + lane]);
    }
}

void BlockBiquad::process(float* samples, unsigned n) noexcept { run<false>(samples, n); }

void BlockBiquad::processFlushingEachGroup(float* samples, unsigned n) noexcept { run<true>(samples, n); }

// One filter over a run of groups: the response and the state held in
// registers, the state written back (and flushed) at the end.
struct BlockBiquad::Stage {
    __m128 r0, r1, r2, r3, r4, r5, r6, r7;
    __m128 s0, s1, s2, s3;  // x[n-1], x[n-2], y[n-1], y[n-2] in every lane

    void load(const BlockBiquad& f) noexcept {
        const float* r = f.response_.data();
        r0 = _mm_load_ps(r);
        r1 = _mm_load_ps(r + 4);
        r2 = _mm_load_ps(r + 8);
        r3 = _mm_load_ps(r + 12);
        r4 = _mm_load_ps(r + 16);
        r5 = _mm_load_ps(r + 20);
        r6 = _mm_load_ps(r + 24);
        r7 = _mm_load_ps(r + 28);
        s0 = _mm_set1_ps(f.state_[0]);
        s1 = _mm_set1_ps(f.state_[1]);
        s2 = _mm_set1_ps(f.state_[2]);
        s3 = _mm_set1_ps(f.state_[3]);
    }

    // The four outputs of one group of four inputs.
    __m128 step(__m128 in) noexcept {
        const __m128 i0 = _mm_shuffle_ps(in, in, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 i1 = _mm_shuffle_ps(in, in, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 i2 = _mm_shuffle_ps(in, in, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128 i3 = _mm_shuffle_ps(in, in, _MM_SHUFFLE(3, 3, 3, 3));
        // Inputs and past inputs first; the recursive part last, so the
        // dependency on the previous group is as short as possible.
        const __m128 feed = _mm_add_ps(_mm_add_ps(_mm_mul_ps(i3, r0), _mm_mul_ps(i2, r1)),
                                       _mm_add_ps(_mm_mul_ps(i1, r2), _mm_mul_ps(i0, r3)));
        const __m128 past = _mm_add_ps(_mm_mul_ps(s0, r4), _mm_mul_ps(s1, r5));
        const __m128 out = _mm_add_ps(_mm_add_ps(feed, past),
                                      _mm_add_ps(_mm_mul_ps(s2, r6), _mm_mul_ps(s3, r7)));
        s0 = i3;
        s1 = i2;
        s2 = _mm_shuffle_ps(out, out, _MM_SHUFFLE(3, 3, 3, 3));
        s3 = _mm_shuffle_ps(out, out, _MM_SHUFFLE(2, 2, 2, 2));
        return out;
    }

    // flushState on the state in registers: lanes below the floor become 0
    // (a NaN stays, as the comparison is false).
    void flushInRegisters() noexcept {
        const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 floor = _mm_set1_ps(kSilenceFloor);
        const auto flushed = [&](__m128 v) { return _mm_andnot_ps(_mm_cmplt_ps(_mm_and_ps(v, absMask), floor), v); };
        s0 = flushed(s0);
        s1 = flushed(s1);
        s2 = flushed(s2);
        s3 = flushed(s3);
    }

    void finish(BlockBiquad& f, unsigned n) const noexcept {
        f.state_[0] = _mm_cvtss_f32(s0);
        f.state_[1] = _mm_cvtss_f32(s1);
        f.state_[2] = _mm_cvtss_f32(s2);
        f.state_[3] = _mm_cvtss_f32(s3);
        // A decaying recursion would otherwise end in a never-ending cycle
        // of denormal numbers (each one costs a hundred ordinary
        // operations): anything below -600 dB leaves the state as silence.
        f.flushState(kSilenceFloor);
        f.groups_ += n / 4;
    }
};

template <bool kFlushEachGroup>
void BlockBiquad::run(float* samples, unsigned n) noexcept {
    QNDL_ASSERT((n & 3u) == 0);
    Stage stage;
    stage.load(*this);
    for (unsigned i = 0; i < n; i += 4) {
        _mm_storeu_ps(samples + i, stage.step(_mm_loadu_ps(samples + i)));
        if constexpr (kFlushEachGroup) stage.flushInRegisters();
    }
    stage.finish(*this, n);
}

template <int kCount>
void BlockBiquad::runChain(BlockBiquad* filters, float* samples, unsigned n) noexcept {
    QNDL_ASSERT((n & 3u) == 0);
    Stage stages[kCount];
    for (int k = 0; k < kCount; ++k) stages[k].load(filters[k]);
    for (unsigned i = 0; i < n; i += 4) {
        __m128 v = _mm_loadu_ps(samples + i);
        for (int k = 0; k < kCount; ++k) v = stages[k].step(v);
        _mm_storeu_ps(samples + i, v);
    }
    for (int k = 0; k < kCount; ++k) stages[k].finish(filters[k], n);
}

void BlockBiquad::processChain(BlockBiquad* filters, int count, float* samples, unsigned n) noexcept {
    QNDL_ASSERT(count >= 0 && count <= 3);
    if (count == 1) filters[0].process(samples, n);
    else if (count == 2) runChain<2>(filters, samples, n);
    else if (count == 3) runChain<3>(filters, samples, n);
}

void BlockBiquad::flushState(float threshold) noexcept {
    for (unsigned i = 0; i < 4; ++i)
        if (std::fabs(state_[i]) < threshold) state_[i] = 0.0f;
}

}  // namespace qndl
