// SPDX-License-Identifier: GPL-3.0-or-later
// Pedal noise (`PedalWoosh`): a recorded noise sounded when a pedal
// moves past its threshold, louder the faster it moved, sustaining while
// the pedal stays past it and fading by 45 dB per second once it returns.
// The engine keeps two: one fed the sustain pedal x (pedal down), one fed
// 1 - x (pedal up). Up to 16 noises of one generator overlap.
//
// Units: the pedal 0..1, its speed in travel per second (at most 1 / W,
// W = 3 x the instrument's pedal-noise time in seconds), gains linear.
//
// Threads: model-update (setup); audio (no lock, no allocation)
//
// Failure: a mono recording sounds on both channels; one of any other
// channel count is refused (the generator stays silent, one warning). No
// recording, a gain of 0 or a pedal-noise time of 0 keep the generator
// silent. A seventeenth overlapping noise is dropped.
//
//     PedalWoosh down;  down.setup(rate, pedalNoiseTime, recording, gain);
//     down.process(mainBus, sustain);                  // each block
//     down.reset();                                    // every noise stops
#pragma once

#include "synth/voice/voices_bag.h"

namespace qndl {

class SampleChunk;
struct SampleBuffer;

class PedalWoosh {
public:
    static constexpr int kVoices = 16;
    // The pedal value where a noise starts: 5/127.
    static constexpr float kThreshold = 5.0f / 127.0f;

    class WooshVoice : public AbstractVoice {
    public:
        unsigned position = 0;  // samples of the recording, interleaved when stereo
        float gain = 0.0f;
    };

    // `rest` is the value the generator's input has while the pedal rests
    // (0 for the pedal-down noise, 1 for the pedal-up one fed 1 - x): the
    // generator starts there and returns there on reset, so a pedal that
    // never moved makes no noise when the first note wakes the engine.
    explicit PedalWoosh(float rest = 0.0f);

    void setup(float engineRate, float pedalNoiseTime, const SampleBuffer* recording, float gain);
    void reset() noexcept;
    void process(SampleChunk& out, float x) noexcept;

    unsigned sounding() const noexcept { return bag_.inUseCount(); }
    const WooshVoice& voice(unsigned i) const noexcept { return *static_cast<WooshVoice*>(bag_.at(i)); }
    float window() const noexcept { return window_; }
    bool isMeasuring() const noexcept { return pending_ >= 0; }

private:
    void trigger(float speed) noexcept;

    const SampleBuffer* recording_ = nullptr;
    unsigned channels_ = 2;  // of the recording: 1 or 2
    float gain_ = 0.0f;
    float sampleTime_ = 1.0f / 48000.0f;
    float window_ = 0.0f;
    float fade_ = 1.0f;
    int pending_ = -1;
    float rest_ = 0.0f;
    float previous_ = 0.0f;
    float crossValue_ = 0.0f;
    VoicesBag bag_;
};

}  // namespace qndl
