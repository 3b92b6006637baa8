// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/stages/mixer.h"

#include "bas/notices.h"
#include "dsp/sample_chunk.h"
#include "params/engine/engine_settings.h"
#include "params/engine/param_set.h"
#include "params/records/user_values.h"
#include "synth/engine_limits.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qndl {

namespace {
// Spreads the source channels over the host channels, one block at a time. configure chooses
// between plain copying and a microphone path, where each source channel feeds its own multi-tap
// delay with one tap and one gain per host channel. process relies on that layout and checks its
// buffers against it, so configure has to run first and again whenever the sources or the host
// channel count change.
inline constexpr const char* kAssertSource = "mixer";
inline constexpr const char* kMultiTapSource = "dsp/machmulti";
inline constexpr int kMicrophoneMode = 3;
inline constexpr int kMonoMode = 2;

// Levels of -60 dB and below become exactly 0, which configure later tests for to recognise a
// muted tap. Levels are capped at 32 dB, a gain of about 39.8.
float levelToGain(float db) { return db > -60.0f ? std::pow(10.0f, std::min(db, 32.0f) * 0.05f) : 0.0f; }
}  // namespace

int OutputMixer::hostChannelsFor(const Param& params) {
    const int requested = params.engineSettings().hostOutputChannels;
    if (requested <= 0) return 2;
    if (requested > engine_limits::kMaxHostChannels) {
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            warningNotice("The host asks for %d output channels; the instrument feeds the first %d.", requested,
                          engine_limits::kMaxHostChannels);
        return engine_limits::kMaxHostChannels;
    }
    return requested;
}

void OutputMixer::configure(const Param& params, int blockSize, float engineRate) {
    hostChannels_ = hostChannelsFor(params);
    const UserValues& user = params.userValues();
    microphoneMode_ = user.outputMode == kMicrophoneMode;
    monoMode_ = user.outputMode == kMonoMode;
    if (!microphoneMode_) return;

    const size_t sourceCount = params.outputSources().size();
    channels_.resize(sourceCount);
    const size_t h = static_cast<size_t>(hostChannels_);
    float smallestDelay = 1e10f;
    size_t filled = 0;
    for (size_t slot = 0; slot < static_cast<size_t>(kMicCount) && slot < user.mics.size(); ++slot) {
        const MicSettings& mic = user.mics[slot];
        if (!mic.enabled) continue;
        QNDL_SPEC_ASSERT(kAssertSource, 48, mic.levels.size() == mic.delays.size());
        QNDL_SPEC_ASSERT(kAssertSource, 65, filled < sourceCount);
        // Enabled microphones are packed without gaps: with slots 0 and 2 on, they take channels 0
        // and 1. The source channels must come in that same order.
        MixerChannel& channel = channels_[filled++];
        channel.gains.resize(mic.levels.size());
        std::transform(mic.levels.begin(), mic.levels.end(), channel.gains.begin(), levelToGain);
        channel.delays = mic.delays;
        channel.gains.resize(h, 0.0f);
        channel.delays.resize(h, 0.0f);
        // Muted taps, including those just padded with zeros, must not set the common delay that
        // is subtracted below.
        for (size_t k = 0; k < h; ++k)
            if (channel.gains[k] != 0.0f) smallestDelay = std::min(smallestDelay, channel.delays[k]);
    }
    QNDL_SPEC_ASSERT(kAssertSource, 65, filled == sourceCount);
    for (MixerChannel& channel : channels_) {
        for (size_t k = 0; k < h; ++k) {
            float relative = channel.delays[k] - smallestDelay;
            // A muted tap may lie before the earliest audible one. With audible delays of 4 and 7
            // ms and a muted one at 0, the results are 0, 3 and 0 ms.
            if (channel.gains[k] == 0.0f) relative = std::max(relative, 0.0f);
            QNDL_SPEC_ASSERT(kAssertSource, 73, relative >= 0.0f);
            channel.delays[k] = relative;
        }
        channel.delay.setTaps(blockSize, channel.delays, engineRate, true);
    }
}

void OutputMixer::process(const SampleChunk& sources, SampleChunk& hostOut) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 93, hostOut.channels() == hostChannels_);
    QNDL_SPEC_ASSERT(kAssertSource, 94, hostOut.frames() == sources.frames());
    const int s = sources.channels();
    if (!microphoneMode_) {
        for (int i = 0; i < hostChannels_; ++i) {
            // With two sources and five host channels, mono mode wraps round as 0, 1, 0, 1, 0,
            // while the other modes silence channels 2 to 4. Testing s == 0 also keeps i % s from
            // dividing by zero.
            if ((!monoMode_ && i >= s) || s == 0)
                hostOut.clearChannel(i);
            else
                hostOut.copyChannel(i, sources, i % s);
        }
        return;
    }
    QNDL_SPEC_ASSERT(kAssertSource, 112, static_cast<size_t>(s) == channels_.size());
    // All microphones go to the same host channels, so the clearing belongs before the loop, not
    // inside it.
    hostOut.clear();
    for (int i = 0; i < s; ++i) {
        MixerChannel& channel = channels_[static_cast<size_t>(i)];
        const SampleChunk source(1u, static_cast<unsigned>(sources.frames()), const_cast<float*>(sources.channel(i)));
        channel.delay.write(source);
        QNDL_SPEC_ASSERT(kMultiTapSource, 66, channel.gains.size() == channel.delay.tapCount());
        channel.delay.readTaps(hostOut, true, channel.gains);
    }
}

void OutputMixer::reset() noexcept {
    for (MixerChannel& channel : channels_) channel.delay.reset();
}

}  // namespace qndl
