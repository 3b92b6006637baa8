// SPDX-License-Identifier: GPL-3.0-or-later
// The output limiter (`Limiter`): a short look-ahead delay, a rectified
// low-shelf level detector and a smooth-knee gain curve, one channel per
// host output, in place at the host rate.
//
// Units: threshold and gains in dB, the detector corner in Hz, the shelf
// gain in dB. "Limiter Gain" is held within [-200, 96] dB; the threshold
// within [-100, 100] dB (below -23.09 dB it acts as -23.09 dB).
//
// Threads: message, model-update (configure, may allocate); audio (no lock, no allocation)
//
// Failure: a detector order other than 1 or 2 (instrument data) is refused:
// order 2 is used with one warning. Thresholds above +0.3 dB, where the
// knee term turns negative, keep the root's argument at 0. A chunk whose
// channel count differs from the configured one is a broken invariant
// ("pklm" 184).
//
//     Limiter limiter;  limiter.configure(settings);
//     limiter.process(output);                         // frames a multiple of 4
//     limiter.minimumGain();                           // reduction meter, 100 ms
#pragma once

#include <vector>

namespace qndl {

class Param;
class SampleChunk;

struct LimiterSettings {
    bool on = false;
    float hostRate = 48000.0f;
    int hostChannels = 2;
    float shelfGainDb = 0.0f;       // instrument detector shelf gain
    float detectorFrequency = 2000.0f;  // Hz
    unsigned detectorOrder = 1;     // instrument value
    float thresholdDb = 0.0f;
    float gainDb = 0.0f;

    // "Limiter Switch", "Limiter Sharpness" (corner 200 x 10^s Hz, s within
    // [1e-6, 3]), "Limiter Threshold", "Limiter Gain", the instrument's
    // detector values (a negative order counts as 0), the host rate and the
    // host channel count.
    static LimiterSettings fromParams(const Param& set, int hostChannels);
};

class Limiter {
public:
    void configure(const LimiterSettings& settings);
    void setThreshold(float thresholdDb) noexcept;
    void process(SampleChunk& output) noexcept;
    // Silence in the look-ahead delay and the detector (the settings stay).
    void reset() noexcept;

    bool isActive() const noexcept { return active_; }
    float kneeLevel() const noexcept { return l_; }
    // The knee term l (l - 2) under the gain curve's root.
    float kneeTerm() const noexcept { return q_; }
    int lookAhead() const noexcept { return channels_.empty() ? 0 : channels_.front().delay; }
    float outputGain() const noexcept { return outputGain_; }
    float minimumGain() const noexcept { return minimumGain_; }
    int detectorOrder() const noexcept { return order_; }

private:
    struct Channel {
        int order = 0;
        int delay = 0;
        std::vector<float> ring;  // pairs (x, y)
        unsigned mask = 0;        // pairs - 1
        unsigned position = 0;
    };

    static constexpr int kSpan = 256;  // frames per detector run
    // The detector levels and the delayed, output-scaled inputs of `frames`
    // samples of `count` (1 or 2) channels of the same order.
    template <int kOrder>
    void detectSpan(Channel* channels, int count, float* const* x, int frames, float (*level)[kSpan],
                    float (*delayed)[kSpan]) noexcept;
    // The gain curve over `frames` samples (a multiple of 4), in place.
    void applyGain(float* x, int frames, const float* level, const float* delayed) noexcept;

    bool active_ = false;
    int order_ = 0;
    float q_ = 0.0f;
    float l_ = 0.0f;
    std::vector<float> coefficients_;  // b0, a1, b1, ..., an, bn
    std::vector<Channel> channels_;
    float outputGain_ = 1.0f;
    float minimumGain_ = 1.0f;
    int meterPeriod_ = 4800;
    int meterCounter_ = 0;
};

}  // namespace qndl
