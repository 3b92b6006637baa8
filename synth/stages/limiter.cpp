// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/stages/limiter.h"

#include "bas/notices.h"
#include "dsp/filter_design.h"
#include "dsp/sample_chunk.h"
#include "params/engine/engine_settings.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <emmintrin.h>

namespace qndl {

namespace {
// Limits a bus with a look-ahead level detector. configure designs the detector filter, takes the
// delay from its impulse response and sizes one ring per channel. process cuts the block into
// spans: detectSpan turns the input into levels and delayed samples, then applyGain derives a gain
// from each level and writes the delayed samples, scaled by it, over the input. Channels go two at
// a time through one vector recursion but keep separate levels. The rings carry the recursion's
// history and the look-ahead inputs from span to span.
inline constexpr const char* kAssertSource = "pklm";
constexpr float kLowestGainDb = -200.0f;
constexpr float kHighestGainDb = 96.0f;
// The shelving design makes these orders only.
constexpr unsigned kFallbackOrder = 2;

// Ring sizes must be powers of two for the mask to wrap an index; 0 and 1 both give 1, 7 gives 8.
unsigned nextPowerOfTwo(unsigned n) {
    unsigned p = 1;
    while (p < n) p <<= 1;
    return p;
}

void warnBadOrderOnce(unsigned order) {
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        warningNotice("The limiter's detector order %u cannot be designed; order %u is used.", order, kFallbackOrder);
}
}  // namespace

LimiterSettings LimiterSettings::fromParams(const Param& set, int hostChannels) {
    LimiterSettings s;
    const UserValues& user = set.userValues();
    s.on = user.limiterSwitch != 0;
    s.hostRate = set.engineSettings().hostSampleRate;
    s.hostChannels = hostChannels;
    if (const InstrumentData* data = set.instrumentData()) {
        s.shelfGainDb = data->sevenValueBlock[0];
        const float order = data->sevenValueBlock[1];
        // A negative, infinite or NaN order cannot be converted to unsigned, so it becomes 0,
        // which configure replaces by the fallback order; 2.7 is cut to 2.
        s.detectorOrder = order > 0.0f && std::isfinite(order) ? static_cast<unsigned>(order) : 0u;
    }
    const float sharpness = std::clamp(user.limiterSharpness, 1e-6f, 3.0f);
    s.detectorFrequency = 200.0f * std::pow(10.0f, sharpness);
    s.thresholdDb = user.limiterThreshold;
    s.gainDb = user.limiterGain;
    return s;
}

void Limiter::setThreshold(float thresholdDb) noexcept {
    const double t = std::clamp(static_cast<double>(thresholdDb), -100.0, 100.0);
    const double d = std::pow(10.0, -0.015);
    const double f = std::pow(10.0, t * 0.05);
    // The denominator of l is zero at m = 1 / d - d; staying 0.001 above keeps it negative, as the
    // numerator is, and l positive. Thresholds below about -23.1 dB therefore all act alike.
    const double g = 1.0 / d - d + 0.001;
    const double m = std::max(f, g);
    const double l = 2.0 * d * (1.0 - d - d * m) / (1.0 - d * m - d * d);
    l_ = static_cast<float>(l);
    // Negative for thresholds above 0.3 dB, where l is below 2; there the root's argument in
    // applyGain can fall below 0 and needs its clamp.
    q_ = static_cast<float>(l * (l - 2.0));
}

void Limiter::configure(const LimiterSettings& s) {
    // The negated comparison also sends a NaN gain here.
    if (!s.on || !(s.gainDb > kLowestGainDb)) {
        active_ = false;
        // Cleared rings keep old audio from coming out of the look-ahead when the limiter is
        // switched on again.
        for (Channel& c : channels_) {
            std::fill(c.ring.begin(), c.ring.end(), 0.0f);
            c.position = 0;
        }
        l_ = q_ = 0.0f;
        minimumGain_ = 1.0f;
        return;
    }
    // 1. Threshold and detector.
    active_ = true;
    setThreshold(s.thresholdDb);
    unsigned order = s.detectorOrder;
    if (order != 1 && order != 2) {
        warnBadOrderOnce(order);
        order = kFallbackOrder;
    }
    QNDL_SPEC_ASSERT(kAssertSource, 152, order >= 1 && order <= 9);
    std::vector<double> den, num;
    designShelvingFilter(s.shelfGainDb, s.detectorFrequency / s.hostRate, static_cast<int>(order), den, num);
    order_ = static_cast<int>(order);
    // The layout DetectorRun reads: num[0], den[1], num[1], den[2], num[2], with den[0] left out
    // and taken as 1.
    coefficients_.assign(2u * order + 1u, 0.0f);
    coefficients_[0] = static_cast<float>(num[0]);
    for (unsigned i = 1; i <= order; ++i) {
        coefficients_[2 * i - 1] = static_cast<float>(den[i]);
        coefficients_[2 * i] = static_cast<float>(num[i]);
    }
    // 2. Look-ahead: where the detector's impulse response peaks, plus one.
    const int window = static_cast<int>(std::lround(0.001 * s.hostRate));
    std::vector<float> x(order + 1, 0.0f), y(order + 1, 0.0f);
    int peakIndex = 0;
    float peak = -1.0f;
    for (int n = 0; n < window; ++n) {
        const float in = n == 0 ? 1.0f : 0.0f;
        for (unsigned i = order; i > 0; --i) {
            x[i] = x[i - 1];
            y[i] = y[i - 1];
        }
        x[0] = in;
        // The same recursion as DetectorRun::step, so the delay fits the filter in use.
        float out = coefficients_[0] * std::fabs(in);
        for (unsigned i = 1; i <= order; ++i)
            out += coefficients_[2 * i] * std::fabs(x[i]) - coefficients_[2 * i - 1] * y[i];
        y[0] = out;
        if (out > peak) {
            peak = out;
            peakIndex = n;
        }
    }
    // At least 1, since lookAhead takes its newest sample from the step before the current one; a
    // peak at step 3 gives 4.
    const int delay = peakIndex + 1;
    // 3. Channels.
    channels_.resize(static_cast<size_t>(std::max(s.hostChannels, 0)));
    // Room for the delayed inputs and the recursion's history: order 2 and delay 4 need 7 pairs,
    // so 8 are taken.
    const unsigned pairs = nextPowerOfTwo(order + static_cast<unsigned>(delay) + 1u);
    for (Channel& c : channels_) {
        const bool orderChanged = c.order != order_;
        c.order = order_;
        c.delay = delay;
        // A ring of unchanged shape keeps its contents, so new settings do not cut the running
        // signal.
        if (orderChanged || c.ring.size() != 2u * pairs) {
            c.ring.assign(2u * pairs, 0.0f);
            c.position = 0;
        }
        c.mask = pairs - 1u;
    }
    // 4. Output gain and meter.
    outputGain_ = std::pow(10.0f, std::clamp(s.gainDb, kLowestGainDb, kHighestGainDb) * 0.05f);
    minimumGain_ = 1.0f;
    meterCounter_ = 0;
    meterPeriod_ = static_cast<int>(0.1f * s.hostRate);
}

void Limiter::reset() noexcept {
    for (Channel& c : channels_) {
        std::fill(c.ring.begin(), c.ring.end(), 0.0f);
        c.position = 0;
    }
    minimumGain_ = 1.0f;
    meterCounter_ = 0;
}

namespace {

// One channel's detector over a span, its history in registers. The ring
// (pairs of input and level, newest at `position`, going down) is read
// before the span for the recursion's history and for the look-ahead
// inputs from before it, and gets the span's last entries after it: the
// same ring a step-by-step write would leave.
template <int kOrder>
struct DetectorRun {
    float k0, k1, k2, k3 = 0.0f, k4 = 0.0f;
    float* ring;
    unsigned mask, delay, position;
    float x1, y1, x2 = 0.0f, y2 = 0.0f;

    DetectorRun(const float* k, float* r, unsigned m, unsigned d, unsigned p)
        : k0(k[0]), k1(k[1]), k2(k[2]), ring(r), mask(m), delay(d), position(p), x1(r[2 * p]), y1(r[2 * p + 1]) {
        if constexpr (kOrder == 2) {
            k3 = k[3];
            k4 = k[4];
            // The index goes down with time, so the newest pair is at p and the one before it at p
            // + 1.
            const unsigned at = (p + 1u) & m;
            x2 = r[2 * at];
            y2 = r[2 * at + 1];
        }
    }

    float step(float in) noexcept {
        float y = k0 * std::fabs(in);
        y += k2 * std::fabs(x1) - k1 * y1;
        if constexpr (kOrder == 2) {
            y += k4 * std::fabs(x2) - k3 * y2;
            x2 = x1;
            y2 = y1;
        }
        x1 = in;
        y1 = y;
        return y;
    }

    // delayed[i] = the input `delay` steps before step i, times gain.
    void lookAhead(const float* in, int frames, float gain, float* delayed) const noexcept {
        // The first steps reach back before the span: with delay 4, step 0 reads position + 3, the
        // input four steps back, and step 4 reads in[0].
        const int early = std::min(frames, static_cast<int>(delay));
        for (int i = 0; i < early; ++i)
            delayed[i] = ring[2 * ((position - 1u - static_cast<unsigned>(i) + delay) & mask)] * gain;
        for (int i = early; i < frames; ++i) delayed[i] = in[i - static_cast<int>(delay)] * gain;
    }

    // The span's inputs and levels into the ring (the last that fit).
    void store(const float* in, const float* level, int frames) noexcept {
        // A span longer than the ring keeps its tail: 20 frames in 8 pairs start at 12, as older
        // entries would be overwritten anyway.
        const int first = std::max(0, frames - static_cast<int>(mask + 1u));
        for (int i = first; i < frames; ++i) {
            const unsigned at = (position - 1u - static_cast<unsigned>(i)) & mask;
            ring[2 * at] = in[i];
            ring[2 * at + 1] = level[i];
        }
        // Unsigned wrap-around is harmless here, since the ring size is a power of two.
        position = (position - static_cast<unsigned>(frames)) & mask;
    }
};

// Two channels' recursions in the lanes of one vector (channel a in lane
// 0, b in lane 1), each lane the step's operations in their order; spans of
// at most kPairSpan frames.
constexpr int kPairSpan = 256;

// a and b are read only: the final states are not handed back, and the next span picks its history
// up from the ring that store fills with these levels.
template <int kOrder>
void detectPair(const DetectorRun<kOrder>& a, const DetectorRun<kOrder>& b, const float* inA, const float* inB,
                int frames, float* levelA, float* levelB) noexcept {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const auto both = [](float va, float vb) { return _mm_setr_ps(va, vb, 0.0f, 0.0f); };
    const __m128 k0 = both(a.k0, b.k0), k1 = both(a.k1, b.k1), k2 = both(a.k2, b.k2);
    const __m128 k3 = both(a.k3, b.k3), k4 = both(a.k4, b.k4);
    __m128 x1 = both(a.x1, b.x1), y1 = both(a.y1, b.y1), x2 = both(a.x2, b.x2), y2 = both(a.y2, b.y2);
    // Both levels are stored side by side in one write and split afterwards; frames beyond
    // kPairSpan would overrun this array.
    alignas(16) float pairs[2 * kPairSpan];
    for (int i = 0; i < frames; ++i) {
        const __m128 in = _mm_unpacklo_ps(_mm_load_ss(inA + i), _mm_load_ss(inB + i));
        __m128 y = _mm_mul_ps(k0, _mm_and_ps(in, magnitude));
        y = _mm_add_ps(y, _mm_sub_ps(_mm_mul_ps(k2, _mm_and_ps(x1, magnitude)), _mm_mul_ps(k1, y1)));
        if constexpr (kOrder == 2) {
            y = _mm_add_ps(y, _mm_sub_ps(_mm_mul_ps(k4, _mm_and_ps(x2, magnitude)), _mm_mul_ps(k3, y2)));
            x2 = x1;
            y2 = y1;
        }
        x1 = in;
        y1 = y;
        _mm_storel_pi(reinterpret_cast<__m64*>(pairs + 2 * i), y);
    }
    for (int i = 0; i < frames; ++i) {
        levelA[i] = pairs[2 * i];
        levelB[i] = pairs[2 * i + 1];
    }
}

}  // namespace

// count is 1 or 2. The levels come first because store needs them; lookAhead has to read the ring
// before store overwrites it, and both need x before applyGain writes the output over it.
template <int kOrder>
void Limiter::detectSpan(Channel* c, int count, float* const* x, int frames, float (*level)[kSpan],
                         float (*delayed)[kSpan]) noexcept {
    DetectorRun<kOrder> a(coefficients_.data(), c[0].ring.data(), c[0].mask, static_cast<unsigned>(c[0].delay),
                          c[0].position);
    if (count == 1) {
        for (int i = 0; i < frames; ++i) level[0][i] = a.step(x[0][i]);
    } else {
        // Two channels side by side: two recursions in flight.
        DetectorRun<kOrder> b(coefficients_.data(), c[1].ring.data(), c[1].mask, static_cast<unsigned>(c[1].delay),
                              c[1].position);
        static_assert(kSpan <= kPairSpan);
        detectPair(a, b, x[0], x[1], frames, level[0], level[1]);
        b.lookAhead(x[1], frames, outputGain_, delayed[1]);
        b.store(x[1], level[1], frames);
        c[1].position = b.position;
    }
    a.lookAhead(x[0], frames, outputGain_, delayed[0]);
    a.store(x[0], level[0], frames);
    c[0].position = a.position;
}

void Limiter::applyGain(float* x, int frames, const float* level, const float* delayed) noexcept {
    // Four samples a step, each with the scalar curve's operations in its
    // order: e = (l / 2) |level|, l / ((e + 1) + sqrt(max((e - 1)^2 + q, 0))).
    const __m128 l = _mm_set1_ps(l_);
    const __m128 halfL = _mm_set1_ps(0.5f * l_);
    const __m128 q = _mm_set1_ps(q_);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    // Carries on from earlier spans and channels, so the meter holds one minimum for the whole
    // bus.
    float lowest = minimumGain_;
    // frames has to be a multiple of four, or the last step would run past the span.
    for (int f = 0; f < frames; f += 4) {
        const __m128 e = _mm_mul_ps(halfL, _mm_and_ps(_mm_loadu_ps(level + f), magnitude));
        const __m128 below = _mm_sub_ps(e, one);
        // max(zero, v) keeps v when v is NaN, as std::max(v, 0) does.
        const __m128 root = _mm_sqrt_ps(_mm_max_ps(zero, _mm_add_ps(_mm_mul_ps(below, below), q)));
        const __m128 gain = _mm_div_ps(l, _mm_add_ps(_mm_add_ps(e, one), root));
        _mm_storeu_ps(x + f, _mm_mul_ps(_mm_loadu_ps(delayed + f), gain));
        // The meter samples the first of each four gains; std::min keeps the old value if that
        // gain is NaN.
        lowest = std::min(lowest, _mm_cvtss_f32(gain));
    }
    minimumGain_ = lowest;
}

void Limiter::process(SampleChunk& output) noexcept {
    if (!active_) return;
    QNDL_SPEC_ASSERT(kAssertSource, 184, static_cast<size_t>(output.channels()) == channels_.size());
    meterCounter_ += output.frames();
    if (meterCounter_ > meterPeriod_) {
        meterCounter_ = 0;
        minimumGain_ = 1.0f;
    }
    // Whole groups of four frames, a span of them at a time, two channels
    // together.
    const int frames = output.frames() & ~3;
    alignas(16) float level[2][kSpan];
    alignas(16) float delayed[2][kSpan];
    for (int ch = 0; ch < output.channels(); ch += 2) {
        const int count = std::min(2, output.channels() - ch);
        Channel* c = &channels_[static_cast<size_t>(ch)];
        for (int i = 0; i < count; ++i)
            QNDL_SPEC_ASSERT(kAssertSource, 62, coefficients_.size() == 2u * static_cast<unsigned>(c[i].order) + 1u);
        // With one channel left, both pointers name it and detectSpan leaves the second unused.
        float* x[2] = {output.channel(ch), output.channel(ch + count - 1)};
        for (int start = 0; start < frames; start += kSpan) {
            const int n = std::min(kSpan, frames - start);
            float* at[2] = {x[0] + start, x[1] + start};
            // configure gives every channel the same order, so the first one's decides for the
            // pair.
            if (c[0].order == 1)
                detectSpan<1>(c, count, at, n, level, delayed);
            else
                detectSpan<2>(c, count, at, n, level, delayed);
            for (int i = 0; i < count; ++i) applyGain(at[i], n, level[i], delayed[i]);
        }
    }
}

}  // namespace qndl
