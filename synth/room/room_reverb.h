// SPDX-License-Identifier: GPL-3.0-or-later
// Room reverb (`ReverbRenderer`): the reverberation of the user's "Reverb
// Switch", "Reverb Duration", "Reverb Weight" and "Room Dimensions", in
// place on the finished output bus (one channel per output source). Per
// output: a dry gain and a reverb send set by the output's room factor, a
// pattern of early reflections on the send, a late reverberation (a
// `MicLine` of decaying comb taps and allpass stages fed by the
// reflections) and, on the dry sound, a low shelf that deepens with the
// distance. With the switch off only the dry gain and the shelf remain.
//
// Units: distances in metres, delays in seconds (whole samples in the
// lines), rates in Hz, gains linear unless marked dB. The reverberation
// time is Reverb Duration x (R / 21)^X, at least 1 us and at most 12 s.
//
// Threads: model-update; audio (no lock, no allocation)
// configure() runs on the thread that applies a parameter set, between two
// blocks, and may allocate; render() and reset() run on the audio thread.
//
// Failure: an output whose early-reflection list is empty gets no
// reflections and no late reverberation (its dry sound stays); reflection
// distances are at least 1 cm; a shelf whose corner is not a positive
// frequency stays off. Room factors at or below 1e-6 (256), fewer room
// factors than outputs, or a bus of another channel count (357) are broken
// invariants ("foobar").
//
//   ReverbRenderer reverb;
//   reverb.configure(set, model.micPaths.reverbFactors());  // per parameter set
//   reverb.render(outputBus);                                // per block
#pragma once

#include "dsp/block_biquad.h"
#include "dsp/delay_buffer.h"
#include "synth/room/mic_renderer.h"

#include <vector>

namespace qndl {

class Param;
class SampleChunk;

class ReverbRenderer {
public:
    void configure(const Param& set, const std::vector<float>& roomFactors);
    // The reverberation time configure() gives the set, whether the switch
    // is on or not (seconds).
    static float reverbTimeOf(const Param& set);
    void render(SampleChunk& bus) noexcept;
    void reset() noexcept;

    bool reverbOn() const { return reverbOn_; }
    float reverbTime() const { return reverbTime_; }
    const std::vector<float>& directGains() const { return direct_; }
    const std::vector<float>& sendGains() const { return send_; }
    const std::vector<float>& earlyGains() const { return early_; }
    bool shelfEnabled(size_t output) const { return shelves_[output].enabled; }
    float shelfGainDb(size_t output) const { return shelves_[output].gainDb; }
    float shelfCorner(size_t output) const { return shelves_[output].corner; }
    size_t reflectionCount(size_t output) const { return reflections_[output].delays.size(); }
    unsigned reflectionDelay(size_t output, size_t tap) const { return reflections_[output].delays[tap]; }
    const MicLine& line(size_t output) const { return lines_[output]; }

private:
    struct EarlyReflections {
        DelayBuffer line;  // the output's reverb send
        std::vector<unsigned> delays;
        std::vector<float> gains;
    };
    struct Shelf {
        float gainDb = 0.0f;
        float corner = 0.0f;  // fraction of the rate
        BlockBiquad filter;
        bool enabled = false;
    };

    void renderDry(SampleChunk& bus) noexcept;
    void renderReverb(SampleChunk& bus) noexcept;

    std::vector<float> send_;
    std::vector<float> direct_;
    std::vector<float> early_;
    std::vector<EarlyReflections> reflections_;
    std::vector<MicLine> lines_;
    std::vector<Shelf> shelves_;
    bool reverbOn_ = false;
    float reverbTime_ = 0.0f;
};

}  // namespace qndl
