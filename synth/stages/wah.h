// SPDX-License-Identifier: GPL-3.0-or-later
// The wah (`WahEffect`): a swept band pass with a low-pass part on every
// channel of the source bus, its centre following the wah pedal, pushed up
// by an envelope follower (auto-wah) and by a slow LFO.
//
// Units: frequencies in Hz, levels and threshold in dB, times in seconds,
// the pedal 0..1. The centre glides at 64 octaves per second, counted in
// whole blocks; the wet mix glides over 50 ms.
//
// Threads: message, model-update (configure, may allocate); audio (no lock, no allocation)
//
// Failure: a bus whose channel count differs from the configured one is a
// broken invariant ("wah_effect" 112). Instrument values that would put the
// filter at or beyond Nyquist are held just below it.
//
//     WahEffect wah;  wah.configure(WahSettings::fromParams(set));
//     wah.process(bus, pedal);                        // each block
//     wah.isIdle();                                   // true once the mix is 0
#pragma once

#include "dsp/param_smoother.h"
#include "synth/stages/lfo.h"

#include <array>
#include <vector>

namespace qndl {

class Param;
class SampleChunk;

struct WahSettings {
    bool on = false;               // "Wah Switch"
    float mix = 1.0f;              // "Wah Mix"
    float threshold = 0.0f;        // "Wah Threshold", dB; 0 = no envelope push
    float depth = 0.0f;            // "Wah Depth"
    float rate = 0.0f;             // "Wah Rate", Hz
    float bandPassDb = 8.0f;       // instrument values
    float bandwidthFactor = 300.0f;  // bandwidth in thousandths of the centre
    float lowPassDb = -20.0f;
    float attackTime = 0.1f;
    float releaseTime = 0.1f;
    float lowestFrequency = 400.0f;
    float highestFrequency = 2400.0f;
    float envelopeRange = 12.0f;   // dB
    float engineRate = 48000.0f;
    int channels = 2;              // output sources

    // The user's wah values, the instrument's output-processor values and
    // the engine rate and output-source count of a prepared set.
    static WahSettings fromParams(const Param& set);
};

class WahEffect {
public:
    WahEffect();

    // Keeps running glides and states (resized to the channel count).
    void configure(const WahSettings& settings);
    void configure(const Param& set) { configure(WahSettings::fromParams(set)); }

    void process(SampleChunk& bus, float wahPedal) noexcept;
    // Silence in the filters and the envelope follower (glides go on).
    void reset() noexcept;

    bool isIdle() const noexcept { return idle_; }
    float centreFrequency() const noexcept { return centre_.current(); }
    float envelope() const noexcept { return envelope_; }

private:
    struct ChannelState {
        float y1 = 0, y2 = 0, z1 = 0, z2 = 0, x1 = 0, x2 = 0;
    };

    float lfoPush(int frames) noexcept;
    void glideCentre(float target, int frames) noexcept;

    bool envelopeMode_ = false;
    bool idle_ = true;
    float bandwidthFactor_ = 300.0f;
    float lowest_ = 400.0f;
    float highest_ = 2400.0f;
    float threshold_ = 0.0f;
    float envelopeRange_ = 12.0f;
    ParamSmoother mix_;
    float depth_ = 0.0f;
    float bandPassGain_ = 1.0f;
    float lowPassGain_ = 1.0f;
    float rate_ = 48000.0f;
    float sampleTime_ = 1.0f / 48000.0f;
    ParamSmoother centre_;
    std::vector<ChannelState> states_;
    float attack_ = 0.0f;
    float release_ = 0.0f;
    float envelope_ = 0.0f;
    Lfo lfo_;
    float lfoPhase_ = 0.0f;
    ParamSmoother lfoRate_;
};

}  // namespace qndl
