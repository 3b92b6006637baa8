// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/limiter.h"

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

namespace qndl {

namespace {
// Limits the output with a gain computed from a filtered level of the signal, applied to a
// slightly delayed copy of it. configure turns the settings into the gain curve, the detector's
// coefficients, the delay and one ring per channel. process then runs detect on each incoming
// frame and scales the delayed frame by the resulting gain. configure has to run with the same
// channel count before process is called.
inline constexpr const char* kAssertSource = "pklm";
constexpr float kLowestGainDb = -200.0f;
constexpr float kHighestGainDb = 96.0f;
// The shelving design makes these orders only.
constexpr unsigned kFallbackOrder = 2;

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
        // The order is truncated, so 2.7 gives 2; zero, negative, NaN and infinite values give 0,
        // which configure replaces by the fallback order.
        s.detectorOrder = order > 0.0f && std::isfinite(order) ? static_cast<unsigned>(order) : 0u;
    }
    const float sharpness = std::clamp(user.limiterSharpness, 1e-6f, 3.0f);
    s.detectorFrequency = 200.0f * std::pow(10.0f, sharpness);
    s.thresholdDb = user.limiterThreshold;
    s.gainDb = user.limiterGain;
    return s;
}

// Solves the gain curve in process for the l at which a detector level of m gets the gain d, which
// is -0.3 dB. The denominator is zero at m = 1/d - d, so g keeps m 0.001 above that, and
// thresholds below about -23.1 dB all act alike. A threshold of 0 dB gives l of about 2.003 and q
// of about 0.005.
void Limiter::setThreshold(float thresholdDb) noexcept {
    const double t = std::clamp(static_cast<double>(thresholdDb), -100.0, 100.0);
    const double d = std::pow(10.0, -0.015);
    const double f = std::pow(10.0, t * 0.05);
    const double g = 1.0 / d - d + 0.001;
    const double m = std::max(f, g);
    const double l = 2.0 * d * (1.0 - d - d * m) / (1.0 - d * m - d * d);
    l_ = static_cast<float>(l);
    q_ = static_cast<float>(l * (l - 2.0));
}

void Limiter::configure(const LimiterSettings& s) {
    if (!s.on || !(s.gainDb > kLowestGainDb)) {
        active_ = false;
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
    // The layout is num[0], then den[i] and num[i] in pairs, as detect reads them. den[0] is not
    // stored: the recursion takes it as 1.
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
    // Feeds a single 1 through the same recursion as detect for 1 ms, 48 frames at 48000 Hz. The
    // strict comparison keeps the earliest of equal peaks; a response that only decays peaks at
    // frame 0 and gives a delay of 1.
    for (int n = 0; n < window; ++n) {
        const float in = n == 0 ? 1.0f : 0.0f;
        for (unsigned i = order; i > 0; --i) {
            x[i] = x[i - 1];
            y[i] = y[i - 1];
        }
        x[0] = in;
        float out = coefficients_[0] * std::fabs(in);
        for (unsigned i = 1; i <= order; ++i)
            out += coefficients_[2 * i] * std::fabs(x[i]) - coefficients_[2 * i - 1] * y[i];
        y[0] = out;
        if (out > peak) {
            peak = out;
            peakIndex = n;
        }
    }
    const int delay = peakIndex + 1;
    // 3. Channels.
    channels_.resize(static_cast<size_t>(std::max(s.hostChannels, 0)));
    // A power of two lets the position wrap with a mask. Order 2 and a delay of 5 need 8 pairs, so
    // the ring holds 16 floats.
    const unsigned pairs = nextPowerOfTwo(order + static_cast<unsigned>(delay) + 1u);
    for (Channel& c : channels_) {
        const bool orderChanged = c.order != order_;
        c.order = order_;
        c.delay = delay;
        // With the order and size unchanged, the ring keeps its history, so a new threshold or
        // gain does not interrupt the sound.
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

// The ring holds pairs of input and detector output, and the position moves backwards, so the
// newest pair is at the position and older ones follow it. The sums must be read before the
// position moves, or each would be one frame off.
float Limiter::detect(Channel& c, float x) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 62, coefficients_.size() == 2u * static_cast<unsigned>(c.order) + 1u);
    const float* k = coefficients_.data();
    float* ring = c.ring.data();
    float y = k[0] * std::fabs(x);
    for (int i = 1; i <= c.order; ++i) {
        const unsigned at = (c.position + static_cast<unsigned>(i) - 1u) & c.mask;
        y += k[2 * i] * std::fabs(ring[2 * at]) - k[2 * i - 1] * ring[2 * at + 1];
    }
    c.position = (c.position - 1u) & c.mask;
    ring[2 * c.position] = x;
    ring[2 * c.position + 1] = y;
    return y;
}

void Limiter::process(SampleChunk& output) noexcept {
    if (!active_) return;
    QNDL_SPEC_ASSERT(kAssertSource, 184, static_cast<size_t>(output.channels()) == channels_.size());
    meterCounter_ += output.frames();
    // The minimum starts afresh once the count passes 0.1 s: at 48000 Hz with blocks of 256, the
    // 19th block (4864 > 4800) restarts it.
    if (meterCounter_ > meterPeriod_) {
        meterCounter_ = 0;
        minimumGain_ = 1.0f;
    }
    const float l = l_;
    const float q = q_;
    for (int ch = 0; ch < output.channels(); ++ch) {
        Channel& c = channels_[static_cast<size_t>(ch)];
        float* x = output.channel(ch);
        for (int f = 0; f + 3 < output.frames(); f += 4) {
            float delayed[4], level[4];
            for (int i = 0; i < 4; ++i) {
                // detect has to run first: it stores the frame and moves the position from which
                // the delay is counted. It sees the signal before the output gain.
                level[i] = detect(c, x[f + i]);
                delayed[i] = c.ring[2 * ((c.position + static_cast<unsigned>(c.delay)) & c.mask)] * outputGain_;
            }
            float gain[4];
            for (int i = 0; i < 4; ++i) {
                const float e = 0.5f * l * std::fabs(level[i]);
                // Above +0.3 dB the knee term is negative: the root's
                // argument stays at 0 near E = 1.
                const float root = std::sqrt(std::max((e - 1.0f) * (e - 1.0f) + q, 0.0f));
                // At a 0 dB threshold, level 0 gives gain 1, level 1 gives about 0.966 and level 4
                // about 0.25, so loud levels come out near 1 before the output gain.
                gain[i] = l / ((e + 1.0f) + root);
                x[f + i] = delayed[i] * gain[i];
            }
            minimumGain_ = std::min(minimumGain_, gain[0]);
        }
    }
}

}  // namespace qndl
