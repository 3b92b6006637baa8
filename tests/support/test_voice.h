// SPDX-License-Identifier: GPL-3.0-or-later
// A voice for engine tests (`TestVoice`): a sine at the note's frequency
// with the velocity as its amplitude. It holds while the damper is lifted,
// falls 60 dB in 50 ms once the damper engages, in 0.5 s in its final decay
// and in 20 ms when stolen, and finishes below -120 dB. A test may give
// every render a cost on the manual clock, or make one voice run away.
#pragma once

#include "dsp/sample_chunk.h"
#include "model/piano_model.h"
#include "synth/voice/generator_base.h"

#include <cmath>
#include <functional>
#include <memory>

namespace qndl::test {

class TestVoice : public GeneratorBase {
public:
    // Called after every block a voice renders (a cost on the test clock).
    static inline std::function<void()> renderHook;
    // Voices that render non-finite samples from their next block on.
    static inline bool runAway = false;
    static inline int fastDecays = 0;
    static inline int starts = 0;
    // The share of the voice that excites the resonance bank.
    static inline float resonanceSendLevel = 0.0f;
    // Voices say that their (always silent) second output is silent.
    static inline bool reportSilentSecond = false;

    static std::unique_ptr<GeneratorBase> make(int) { return std::make_unique<TestVoice>(); }

    void start(const NoteStart& s) noexcept override {
        ++starts;
        modelIndex_ = s.model->index;
        key_ = s.model->key;
        channel_ = s.channel;
        velocity_ = s.velocity;
        velocityGain_ = s.velocity;
        pitchCents_ = s.pitchCents;
        rate_ = s.model->engineRate.value() > 0.0f ? s.model->engineRate.value() : 44100.0f;
        frequency_ = s.model->frequency.value();
        amplitude_ = s.velocity;
        phase_ = 0.0;
        samplesRendered_ = 0;
        setFinished(amplitude_ <= 0.0f);
        finalDecay_ = fast_ = engaged_ = false;
        rawSendWeights_[0] = sendWeights_[0] = 1.0f;
        resonanceSend_ = resonanceSendLevel;
        sympatheticSend_ = 0.0f;
        rms_ = amplitude_;
        damperLevel_ = 1.0f;
        releaseProgress_ = 0.0f;
        lastStart = s;
    }

    bool render(SampleChunk& main, SampleChunk& second, SampleChunk& mix, bool) noexcept override {
        // The fastest of the decays that apply.
        const float perSecondDb = fast_ ? 3000.0f : engaged_ ? 1200.0f : finalDecay_ ? 120.0f : 0.0f;
        const float step = std::pow(10.0f, -perSecondDb / 20.0f / rate_);
        const double increment = 2.0 * M_PI * frequency_ * std::pow(2.0, pitchCents_ / 1200.0) / rate_;
        for (int f = 0; f < main.frames(); ++f) {
            main.at(0, f) = runAway ? NAN : amplitude_ * static_cast<float>(std::sin(phase_));
            phase_ += increment;
            amplitude_ *= step;
        }
        second.clear();
        secondSilent_ = reportSilentSecond;
        for (int f = 0; f < main.frames(); ++f) mix.at(0, f) = main.at(0, f);
        samplesRendered_ += static_cast<unsigned>(main.frames());
        rms_ = amplitude_ * 0.7071f;
        if (amplitude_ < 1e-6f) setFinished(true);
        if (renderHook) renderHook();
        return true;
    }

    bool renderAhead(unsigned, int) noexcept override { return false; }
    void setDamper(bool engaged, bool keyHeld, float level) noexcept override {
        engaged_ = engaged;
        keyHeld_ = keyHeld;
        damperLevel_ = level;
    }
    void noteOff(float releaseValue) noexcept override { lastRelease = releaseValue; }
    void beginRestrikeFade() noexcept override { restruck = true; }
    void beginFinalDecay() noexcept override { finalDecay_ = true; }
    void beginFastDecay() noexcept override {
        ++fastDecays;
        fast_ = finalDecay_ = true;
    }
    void kill() noexcept override { amplitude_ = 0.0f; }
    bool isInFinalDecay() const noexcept override { return finalDecay_; }

    bool engaged() const { return engaged_; }
    bool keyHeld() const { return keyHeld_; }
    float amplitude() const { return amplitude_; }

    NoteStart lastStart;
    float lastRelease = -1.0f;
    bool restruck = false;

private:
    float rate_ = 44100.0f;
    double frequency_ = 440.0;
    double phase_ = 0.0;
    float amplitude_ = 0.0f;
    bool finalDecay_ = false;
    bool fast_ = false;
    bool engaged_ = false;
    bool keyHeld_ = false;
};

}  // namespace qndl::test
