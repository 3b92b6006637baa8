// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer and output routing (`OutputMixer`): maps the engine's source
// bus (one channel per output source) onto the host channels once per
// internal block. Stereo, binaural and mono output copy channels; in
// microphone mode every microphone reaches every host channel through its
// own level and delay.
//
// Units: levels in dB in the user values, linear here; delays in seconds.
// Threads: model-update; audio (no lock, no allocation)
// configure runs with the engine locks held; process on the audio thread.
// A host channel count above 5 (the host's doing) is limited to 5 with a
// warning; inconsistent microphone lists are broken invariants.
//     OutputMixer mixer;
//     mixer.configure(params, blockSize, engineRate);
//     mixer.process(sourceBus, hostChannels);   // once per internal block
#pragma once

#include "dsp/multi_tap_delay.h"

#include <vector>

namespace qndl {

class Param;
class SampleChunk;

class OutputMixer {
public:
    // The host channel count the mixer feeds for the settings: 1..5
    // (an unreported count, 0 or less, counts as 2).
    static int hostChannelsFor(const Param& params);

    void configure(const Param& params, int blockSize, float engineRate);
    void process(const SampleChunk& sources, SampleChunk& hostOut) noexcept;
    // Silence in every microphone delay line.
    void reset() noexcept;

    int hostChannels() const noexcept { return hostChannels_; }
    bool microphoneMode() const noexcept { return microphoneMode_; }
    bool monoMode() const noexcept { return monoMode_; }

private:
    struct MixerChannel {
        MultiTapDelay delay;
        std::vector<float> gains;   // linear, one per host channel
        std::vector<float> delays;  // seconds, one per host channel
    };

    std::vector<MixerChannel> channels_;
    int hostChannels_ = 2;
    bool microphoneMode_ = false;
    bool monoMode_ = false;
};

}  // namespace qndl
