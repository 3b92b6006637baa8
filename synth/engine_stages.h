// SPDX-License-Identifier: GPL-3.0-or-later
// The stages of the internal block after the voices (`EngineStages`):
// resonance bank and pedal smoothers, pedal noise, wah, tremolo, head
// filter, host-rate resampler and limiter, the microphone, body and room
// renderers with the source groups and output delays, and the values the
// engine configuration stores for them. One record per synthesis manager.
//
// Units: rates in Hz, levels linear unless named in dB.
//
// Threads: model-update (configure, may allocate); audio (no lock, no allocation)
//
// Failure: instrument data with more than four sub-models uses the first
// four (one warning); pedal-noise recordings missing from the sample set
// keep that pedal noise silent (one warning).
//
//     EngineStages stages;
//     stages.configure(params, samples, model, blockSize, hostChannels);  // engine locks held
//     stages.configureDelays(model, outputCount, blockSize, rate, !quiet);
//     stages.harpBank.process(stages.resonance, voiceBus, damper);     // audio thread
#pragma once

#include "dsp/multi_tap_delay.h"
#include "dsp/sample_chunk.h"
#include "synth/stages/head_filter.h"
#include "synth/stages/host_rate_resampler.h"
#include "synth/stages/limiter.h"
#include "synth/room/mic_renderer.h"
#include "synth/stages/pedal_noise.h"
#include "synth/stages/resonance_bank.h"
#include "synth/room/room_reverb.h"
#include "synth/stages/tremolo.h"
#include "synth/stages/wah.h"

#include <array>
#include <vector>

namespace qndl {

class Param;
class PianoModel;
struct InstrumentData;
struct SampleSet;

// The four source-group records of the engine.
inline constexpr int kEngineGroupRecords = 4;

// One radiating board's share of the voices (a source group). The voices
// send their string sound into `direct` at their normalised weights (the
// board's direct sound, which reaches each output after the board's earliest
// path through `delay`, at `gains`) and into `reflected` at their raw
// weights (the board's later paths, rendered by `mic`); the resonance's
// answer joins both at the sounding keys' weights. Outside source groups
// only the first record is used: its `reflected` takes the keys' body
// delays.
struct SourceGroup {
    SampleChunk direct;        // mono
    SampleChunk reflected;     // mono
    MultiTapDelay delay;       // one tap per output: the board's earliest path
    std::vector<float> gains;  // per output: level gain x the board's direct gain
    MicRenderer mic;           // the later paths, when group rendering is on
    bool micOn = false;
};

struct EngineStages {
    // Source-group mode and the group count of a parameter set (at most the
    // four group records; more sub-models warn once and use the first four).
    static void sourceGroups(const Param& set, bool& groupMode, int& groups);

    // Pedal smoothers, limiter, pedal noise, resonance bank, resampler,
    // tremolo and wah from the set, its samples and model.
    void configure(const Param& set, const SampleSet& samples, const PianoModel& model, int blockSize,
                   int hostChannels);
    // The delays of the source distribution and each board
    // to the set's outputCount outputs from the model's path table (seconds
    // at the engine rate r); taps glide when asked to.
    void configureDelays(const PianoModel& model, int outputCount, int blockSize, float r, bool glide);
    // Clears every running state (the engine starts from rest).
    void reset() noexcept;

    HarpBank harpBank;
    ControlSmoother sustainSmoother;  // the sustain pedal itself
    ControlSmoother damperSmoother;   // the pedal damper value of the bank
    PedalDamperTracker pedalDamper;
    PedalWoosh pedalDown{0.0f};
    PedalWoosh pedalUp{1.0f};  // fed 1 - the pedal: at rest with the pedal up
    WahEffect wah;
    TremoloEffect tremolo;
    HeadFilter headFilter;
    Limiter limiter;
    HostRateResampler resampler;
    // The source groups (`groups` in use), the instrument body and the room.
    std::array<SourceGroup, kEngineGroupRecords> boards;
    bool groupRendering = false;  // the boards' microphone renderers run
    BodyRenderer body;
    bool bodyOn = false;
    ReverbRenderer reverb;
    bool reverbOn = false;
    SampleChunk resonance;     // the bank's output, one channel
    MultiTapDelay sourceDistribution;  // body and pedal noise to every output
    std::vector<float> levelGains{1.0f};  // per output, the path table's level normalisation
    SampleChunk hostRate;      // the resampler's output, when the ratio is not 1:1

    bool resonanceOff = true;
    float resonanceSendLevel = 0.0f;  // the bank's answer into the sounding keys' paths
    bool groupMode = false;
    int groups = 1;
    int hostPart = 1;
    int enginePart = 1;
};

}  // namespace qndl
