// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/stages/wah.h"

#include "bas/notices.h"
#include "dsp/sample_chunk.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {
// Mixes a swept band pass and a low pass into each channel in place. For each block, process
// follows the loudest channel's level, adds the envelope and LFO pushes to the pedal value, maps
// the sum to a target frequency and lets the centre glide there. Filter coefficients are then
// worked out once and shared by the channels, which keep only their own sample history. configure
// must have sized that history to the bus's channel count before an active block arrives.
inline constexpr const char* kAssertSource = "wah_effect";
constexpr double kPi = 3.14159265358979323846;
// Filter frequencies stay below this fraction of the rate.
constexpr double kHighestFraction = 0.49;
// The centre glides at 64 octaves per second.
constexpr float kOctavesPerSecond = 64.0f;
}  // namespace

WahSettings WahSettings::fromParams(const Param& set) {
    WahSettings s;
    const UserValues& user = set.userValues();
    s.on = user.wahSwitch != 0;
    s.mix = user.wahMix;
    s.threshold = user.wahThreshold;
    s.depth = user.wahDepth;
    s.rate = user.wahRate;
    // Without instrument data the defaults of WahSettings stand.
    if (const InstrumentData* data = set.instrumentData()) {
        const auto& f = data->outputProcessorSettings.fields;
        s.bandPassDb = f[0];
        s.bandwidthFactor = f[1];
        s.lowPassDb = f[2];
        s.attackTime = f[3];
        s.releaseTime = f[4];
        s.lowestFrequency = f[5];
        s.highestFrequency = f[6];
        s.envelopeRange = f[7];
    }
    s.engineRate = set.engineSampleRate();
    s.channels = static_cast<int>(set.outputSources().size());
    return s;
}

WahEffect::WahEffect() { lfo_.setShape(0.0f, 0.5f); }

namespace {
// The factor by which the gap to the input level shrinks per sample, leaving 1/e of it after the
// given time: 0.1 s at 48000 Hz gives about 0.9998. A time of 0 gives 0, which follows at once.
float followerCoefficient(float rate, float seconds) {
    return seconds > 0.0f ? std::exp(-1.0f / (rate * seconds)) : 0.0f;
}
}  // namespace

void WahEffect::configure(const WahSettings& s) {
    envelopeMode_ = s.threshold != 0.0f;
    bandwidthFactor_ = s.bandwidthFactor;
    lowest_ = s.lowestFrequency;
    highest_ = s.highestFrequency;
    threshold_ = s.threshold;
    envelopeRange_ = s.envelopeRange;
    rate_ = s.engineRate;
    sampleTime_ = 1.0f / s.engineRate;
    // Switching off aims the mix at 0 instead of cutting it; at 48000 Hz the fade takes 2400
    // frames.
    mix_.setTargetExponential(s.on ? s.mix : 0.0f, static_cast<std::uint32_t>(std::lround(0.05f * rate_)));
    depth_ = s.depth;
    bandPassGain_ = std::pow(10.0f, s.bandPassDb * 0.05f);
    lowPassGain_ = std::pow(10.0f, s.lowPassDb * 0.05f);
    states_.resize(static_cast<size_t>(std::max(s.channels, 0)));
    attack_ = followerCoefficient(rate_, s.attackTime);
    release_ = followerCoefficient(rate_, s.releaseTime);
    envelope_ = 0.0f;
    lfo_.setShape(0.0f, 0.5f);
    lfo_.setPhaseOffset(0.0f);
    // lfoPush steps this glide and the rate's once per block, so 512 and 10 count blocks, not
    // frames.
    lfo_.depth.setTargetExponential(s.depth, 512);
    lfoRate_.setTargetLinear(s.rate, 10);
}

// Returns the LFO's share of the pedal value for one block and moves the phase on by the block's
// length: 64 frames at 48000 Hz and 1 Hz add 0.00133 period. With the depth at rest on 0 the phase
// stands still.
float WahEffect::lfoPush(int frames) noexcept {
    if (lfo_.depth.isSteady() && lfo_.depth.current() == 0.0f) return 0.0f;
    float push = 0.0f;
    const float s = lfo_.depth.nextExponential();
    if (s != 0.0f) push = s * lfo_.shapeAt(lfoPhase_) * 0.5f * depth_;
    lfoPhase_ = fractionalPart(lfoPhase_ + static_cast<float>(frames) * sampleTime_ * lfoRate_.nextLinear());
    // At rate 0 the LFO returns to its rest point, where the shape is 0.
    if (lfoRate_.current() == 0.0f && lfoPhase_ > 0.0f) lfoPhase_ = std::max(0.0f, lfoPhase_ - 0.1f);
    return push;
}

void WahEffect::glideCentre(float target, int frames) noexcept {
    const float f = centre_.current();
    // A centre of 0 means none is set, as process leaves it on going idle; a ratio glide cannot
    // start from 0, so the target is taken at once.
    if (f == 0.0f) {
        centre_.setValue(target);
        return;
    }
    if (std::max(target / f, f / target) <= 1.0001f) return;
    // 64 frames at 48000 Hz allow 0.085 octave per block, so 400 to 800 Hz takes ceil(11.7) = 12
    // blocks.
    const float octavesPerBlock = kOctavesPerSecond * static_cast<float>(frames) / rate_;
    float n = std::ceil(std::fabs(std::log2(target / f)) / octavesPerBlock);
    n = std::clamp(n, 1.0f, 10000.0f);
    QNDL_SPEC_ASSERT(kAssertSource, 147, n >= 0.0f && n < 1e8f);
    centre_.setTargetExponential(target, static_cast<std::uint32_t>(n));
}

void WahEffect::reset() noexcept {
    for (ChannelState& s : states_) s = ChannelState{};
    envelope_ = 0.0f;
}

void WahEffect::process(SampleChunk& bus, float wahPedal) noexcept {
    // 1. Bypass once the wet part has faded out.
    if (mix_.current() == 0.0f && mix_.isSteady()) {
        // The first block after the fade clears the filters and the centre, later ones return at
        // once. The next switch-on then starts from silent filters and directly at its target.
        if (idle_) return;
        for (ChannelState& s : states_) s = ChannelState{};
        centre_.setValue(0.0f);
        idle_ = true;
        return;
    }
    idle_ = false;
    QNDL_SPEC_ASSERT(kAssertSource, 112, static_cast<size_t>(bus.channels()) == states_.size());
    const int frames = bus.frames();

    // 2. Envelope follower over the loudest channel.
    for (int f = 0; f < frames; ++f) {
        float m = 0.0f;
        for (int c = 0; c < bus.channels(); ++c) m = std::max(m, std::fabs(bus.at(c, f)));
        // The attack factor applies only while the level is above the envelope.
        const float k = m <= envelope_ ? release_ : attack_;
        envelope_ = m + (envelope_ - m) * k;
    }
    // A non-finite value would otherwise stay in the follower for good, as each step builds on the
    // last.
    if (envelope_ < 1e-7f || !std::isfinite(envelope_)) envelope_ = 0.0f;

    // 3. Envelope push.
    float p = std::isfinite(wahPedal) ? wahPedal : 0.0f;
    // The level floor keeps log10 away from 0, and the range test guards the division. An envelope
    // of 0.1 is -20 dB; with threshold -26, range 12 and depth 0.5 it adds 6 * 0.5 / 12 = 0.25.
    if (envelopeMode_ && envelope_ >= 1e-5f && envelopeRange_ > 0.0f) {
        const float e = std::clamp(20.0f * std::log10(envelope_) - threshold_, 0.0f, envelopeRange_);
        p += e * depth_ / envelopeRange_;
    }
    // 4. LFO push.
    p += lfoPush(frames);

    // 5. Target and glide.
    const float target = (1.0f - p) * lowest_ + p * highest_;
    glideCentre(target, frames);

    // 6. Coefficients for the block.
    const double r = rate_;
    const double limit = kHighestFraction * r;
    const double f = centre_.current();
    // A factor of 300 at 1000 Hz gives a band 300 Hz wide. The limit below half the rate keeps the
    // tangent finite and positive, so ta + 1 cannot reach 0.
    const double bw = std::clamp(bandwidthFactor_ * f / 1000.0, 0.0, limit);
    const double ta = std::tan(kPi * bw / r);
    const float ka = static_cast<float>((ta - 1.0) / (ta + 1.0));
    // The centre's only glide step in a block, which is why glideCentre counts in blocks.
    const double fc = std::clamp(static_cast<double>(centre_.nextExponential()), 0.0, limit);
    const float l = static_cast<float>((1.0 - ka) * -std::cos(2.0 * kPi * fc / r));
    // A second-order Butterworth low pass with its corner half a bandwidth above the centre: 1150
    // Hz for 1000 Hz and factor 300.
    const double k = std::tan(kPi * std::min(fc + bandwidthFactor_ * f / 2000.0, limit) / r);
    const double d = 1.0 + M_SQRT2 * k + k * k;
    const float b0 = static_cast<float>(k * k / d);
    const float a1 = static_cast<float>(2.0 * (k * k - 1.0) / d);
    const float a2 = static_cast<float>((1.0 - M_SQRT2 * k + k * k) / d);

    // 7. Per channel: all pass, band, low pass, dry/wet. The mix takes one
    // step per frame, the same on every channel.
    const ParamSmoother mixStart = mix_;
    for (int c = 0; c < bus.channels(); ++c) {
        ChannelState& s = states_[static_cast<size_t>(c)];
        // Decaying tails are cut to 0 before they reach denormal values, which can be slow to
        // compute.
        if (std::fabs(s.y1) < 1e-10f) s.y1 = 0.0f;
        if (std::fabs(s.z1) < 1e-10f) s.z1 = 0.0f;
        ParamSmoother& mix = mix_;
        mix = mixStart;
        float* x = bus.channel(c);
        for (int i = 0; i < frames; ++i) {
            const float g = mix.nextExponential();
            const float in = x[i];
            // An all pass that inverts the signal at the centre and passes 0 Hz unchanged, so in -
            // z doubles the centre and cancels 0 Hz; the 0.5 below brings the peak back to 1.
            const float z = ka * (s.z2 - in) + l * (s.x1 - s.z1) + s.x2;
            const float band = (in - z) * bandPassGain_ * 0.5f;
            const float y = b0 * in + 2.0f * b0 * s.x1 + b0 * s.x2 - a1 * s.y1 - a2 * s.y2;
            x[i] = (1.0f - g) * in + (band + lowPassGain_ * y) * g;
            // Older values move first, or x1 would be lost. Both filters share this input history.
            s.x2 = s.x1;
            s.x1 = in;
            s.z2 = s.z1;
            s.z1 = z;
            s.y2 = s.y1;
            s.y1 = y;
        }
    }
    // With no channel the loop never steps the mix, so the fade is moved on here.
    if (bus.channels() == 0) mix_.advance(static_cast<std::uint32_t>(frames));
}

}  // namespace qndl
