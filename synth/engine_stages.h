// SPDX-License-Identifier: GPL-3.0-or-later
// The stages of the internal block after the voices (`EngineStages`):
// resonance bank and pedal smoothers, pedal noise, wah, tremolo, head
// filter, host-rate resampler and limiter, with the values the engine
// configuration stores for them. One record per synthesis manager.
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
//     stages.configure(params, samples, model, blockSize, quiet);   // engine locks held
//     stages.renderResonance(voiceBus, resonanceOut, sustain, harmonic, threshold);
#pragma once

#include "dsp/sample_chunk.h"
#include "synth/head_filter.h"
#include "synth/host_rate_resampler.h"
#include "synth/limiter.h"
#include "synth/mic_renderer.h"
#include "synth/pedal_noise.h"
#include "synth/resonance_bank.h"
#include "synth/room_reverb.h"
#include "synth/tremolo.h"
#include "synth/wah.h"

#include <array>
#include <vector>

namespace qndl {

class Param;
class PianoModel;
struct InstrumentData;
struct SampleSet;

// The four source-group records of the engine.
inline constexpr int kEngineGroupRecords = 4;


struct EngineStages {
    // Source-group mode and the group count of a parameter set (at most the
    // four group records; more sub-models warn once and use the first four).
    static void sourceGroups(const Param& set, bool& groupMode, int& groups);

    // Pedal smoothers, limiter, pedal noise, resonance bank, resampler,
    // tremolo and wah from the set, its samples and model.
    void configure(const Param& set, const SampleSet& samples, const PianoModel& model, int blockSize,
                   int hostChannels);
    // Clears every running state (the engine starts from rest).
    void reset() noexcept;

    HarpBank harpBank;
    ControlSmoother sustainSmoother;  // the sustain pedal itself
    ControlSmoother damperSmoother;   // the pedal damper value of the bank
    PedalDamperTracker pedalDamper;
    PedalWoosh pedalDown;
    PedalWoosh pedalUp;
    WahEffect wah;
    TremoloEffect tremolo;
    HeadFilter headFilter;
    Limiter limiter;
    HostRateResampler resampler;
    // The reflected sound of each board (group rendering on, one per
    // table configuration), the instrument body and the room.
    std::array<MicRenderer, kEngineGroupRecords> mics;
    int micCount = 0;
    std::vector<float> micGains;  // per output: level gain / mic count
    BodyRenderer body;
    bool bodyOn = false;
    ReverbRenderer reverb;
    bool reverbOn = false;
    SampleChunk resonance;     // the bank's output, one channel
    SampleChunk hostRate;      // the resampler's output, when the ratio is not 1:1

    bool resonanceOff = true;
    float resonanceSendLevel = 0.0f;
    bool groupMode = false;
    int groups = 1;
    int hostPart = 1;
    int enginePart = 1;
};

}  // namespace qndl
