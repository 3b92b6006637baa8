// SPDX-License-Identifier: GPL-3.0-or-later
// The tremolo (`TremoloEffect`): an amplitude modulation of every output
// source by its own LFO, free running or locked to the host tempo, with
// per-output phase offsets.
//
// Units: rates in Hz, depth in dB (the trough lies that far below the
// crest), tempo in beats per minute (held within [1, 1000]), phases in
// periods. Sync index 0 is "Off", 1..24 the note values "16d" .. "1/8t".
//
// Threads: message, model-update (configure, may allocate); audio (no lock, no allocation)
//
// Failure: a bus whose channel count differs from the LFO count is a broken
// invariant ("tremolo_effect" 36).
//
//     TremoloEffect tremolo;  tremolo.configure(TremoloSettings::fromParams(set, delays));
//     tremolo.process(bus, info.tempo);               // each block
//     tremolo.isActive();                             // false once every depth is 0
#pragma once

#include "dsp/param_smoother.h"
#include "synth/stages/lfo.h"

#include <vector>

namespace qndl {

class Param;
class SampleChunk;

struct TremoloSettings {
    bool on = false;          // "Tremolo Switch"
    float rate = 5.0f;        // "Tremolo Rate", Hz
    float depthDb = 0.0f;     // "Tremolo Depth"
    bool mono = false;        // "Tremolo Mono Switch"
    int sync = 0;             // "Tremolo Sync", 0..24
    int outputMode = 1;       // "Output Mode"
    float shape = 0.0f;       // instrument tremolo shape value
    std::vector<float> phases;  // instrument tremolo phase list
    std::vector<float> outputDelays;  // seconds, per output source (may be empty)
    float engineRate = 48000.0f;
    int channels = 2;         // output sources

    static TremoloSettings fromParams(const Param& set, const std::vector<float>& outputDelays);
};

class TremoloEffect {
public:
    // Cycles per beat of a sync index 1..24.
    static float cyclesPerBeat(int syncIndex) noexcept;

    // Keeps the running phase; depths and rate glide to their new targets.
    void configure(const TremoloSettings& settings);

    void process(SampleChunk& bus, float hostTempo) noexcept;

    bool isActive() const noexcept;
    float rate() const noexcept { return rate_.current(); }
    int syncIndex() const noexcept { return sync_; }
    const std::vector<Lfo>& lfos() const noexcept { return lfos_; }

private:
    float phase_ = 0.0f;
    float sampleTime_ = 1.0f / 48000.0f;
    int sync_ = 0;
    ParamSmoother rate_;
    std::vector<Lfo> lfos_;
};

}  // namespace qndl
