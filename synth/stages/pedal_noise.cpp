// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/stages/pedal_noise.h"

#include "bas/notices.h"
#include "dsp/sample_chunk.h"
#include "synth/samples/sample_set.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qndl {

namespace {
// Watches a pedal value block by block, turns the speed of an upward threshold crossing into a
// gain, and mixes a recording at that gain into the output. process detects and measures the
// crossing, then trigger starts a voice that sounds from the same block on. setup must come first:
// it leaves gain_ at 0 unless the recording and window are usable, and that lets the later steps
// use both unchecked. The recording is held by pointer, so it must stay alive while in use.
inline constexpr const char* kAssertSource = "woosh";
// Below this a noise has faded out.
constexpr float kSilentGain = 1e-5f;

// Mono or stereo; a recording of any other channel count is refused once.
bool usableRecording(const SampleBuffer& recording) {
    if (recording.channels == 1 || recording.channels == 2) return true;
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        warningNotice("A pedal noise recording has %d channels (mono or stereo expected); that pedal noise is off.",
                      recording.channels);
    return false;
}
}  // namespace

PedalWoosh::PedalWoosh(float rest) : rest_(rest), previous_(rest) {
    for (int i = 0; i < kVoices; ++i) bag_.add(new WooshVoice);
}

void PedalWoosh::setup(float engineRate, float pedalNoiseTime, const SampleBuffer* recording, float gain) {
    if (recording != nullptr && !usableRecording(*recording)) recording = nullptr;
    recording_ = recording;
    channels_ = recording != nullptr ? static_cast<unsigned>(recording->channels) : 2u;
    sampleTime_ = 1.0f / engineRate;
    // A noise time of 0.05 s gives a window of 0.15 s: speeds are capped at 1 / 0.15, about 6.67,
    // and measuring gives up after 0.3 s.
    window_ = 3.0f * pedalNoiseTime;
    // Without a recording or a speed window (its inverse is the full
    // level) the generator stays silent.
    gain_ = recording != nullptr && recording->frames >= 2 && window_ > 0.0f ? gain : 0.0f;
    // Factor per sample: over one second of samples it multiplies up to 10^-2.25, which is -45 dB.
    fade_ = std::pow(10.0f, -4.5f / (2.0f * engineRate));
    // Voices hold positions in the previous recording, which may lie beyond the end of the new
    // one.
    bag_.releaseAll();
    pending_ = -1;
}

void PedalWoosh::reset() noexcept {
    bag_.releaseAll();
    pending_ = -1;
    previous_ = rest_;
}

void PedalWoosh::trigger(float speed) noexcept {
    speed = std::min(speed, 1.0f / window_);
    pending_ = -1;
    // A pedal that stalled or turned back ends its measurement here without a noise.
    if (speed == 0.0f) return;
    if (AbstractVoice* v = bag_.acquire()) {
        WooshVoice& voice = *static_cast<WooshVoice*>(v);
        voice.position = 0;
        voice.gain = gain_ * speed;
    }
}

void PedalWoosh::process(SampleChunk& out, float x) noexcept {
    // 1. Off.
    if (gain_ == 0.0f) return;
    const int frames = out.frames();
    // 2. Crossing the threshold upwards.
    bool fired = false;
    if (previous_ < kThreshold && kThreshold <= x && pending_ < 0) {
        pending_ = 0;
        crossValue_ = x;
        // A jump past half travel within one block sounds at the top speed at once, with no
        // measuring.
        if (x > 0.5f) {
            trigger(1.0f / window_);
            fired = true;
        }
    }
    // 3. Measuring the speed.
    if (pending_ >= 0 && !fired) {
        // The crossing block counts too, so elapsed is above zero before the division. With 64
        // frames at 48 kHz, a move from 0.10 to 0.11 in the next block gives 0.01 / 0.00267 s, a
        // speed of about 3.75.
        pending_ += frames;
        const float elapsed = static_cast<float>(pending_) * sampleTime_;
        if (x != crossValue_ || elapsed > 2.0f * window_) trigger(std::max(0.0f, (x - crossValue_) / elapsed));
    }
    // 5. Nothing sounds.
    previous_ = x;
    if (bag_.inUseCount() == 0) return;
    // 6.-7. Mix every sounding noise; fade while the pedal is back.
    const float h = x >= kThreshold ? 1.0f : fade_;
    const float* samples = recording_->samples.data();
    const unsigned step = channels_;
    const unsigned right = step - 1u;  // a mono recording sounds on both channels
    const unsigned total = step * static_cast<unsigned>(recording_->frames);
    for (unsigned i = 0; i < bag_.inUseCount();) {
        WooshVoice& v = *static_cast<WooshVoice*>(bag_.at(i));
        QNDL_SPEC_ASSERT(kAssertSource, 73, v.position < total);
        const int n = std::min(static_cast<int>((total - v.position) / step), frames);
        float g = v.gain;
        const float* frame = samples + v.position;
        if (out.channels() >= 2) {
            float* left = out.channel(0);
            float* rightOut = out.channel(1);
            for (int k = 0; k < n; ++k, g *= h) {
                left[k] += g * frame[step * k];
                rightOut[k] += g * frame[step * k + right];
            }
        } else if (out.channels() == 1) {
            float* left = out.channel(0);
            for (int k = 0; k < n; ++k, g *= h) left[k] += g * frame[step * k];
        } else {
            // Without output channels the gain still has to fall, so that the voice fades out on
            // time.
            for (int k = 0; k < n; ++k) g *= h;
        }
        v.gain = g;
        v.position += step * static_cast<unsigned>(n);
        // A voice ends once fewer than two whole frames remain, which keeps position below total
        // for the check above.
        if (v.gain < kSilentGain || total - v.position < 2u * step)
            bag_.release(&v);  // the last sounding noise takes this place
        else
            ++i;
    }
}

}  // namespace qndl
