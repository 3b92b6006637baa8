// SPDX-License-Identifier: GPL-3.0-or-later
// Microphone and body renderers: the delay-network unit `MicLine` (feedback
// comb taps, an optional low pass, allpass stages and an output delay),
// `MicRenderer` (one per radiating board: every later path of every output
// is a tap of that output's line) and `BodyRenderer` (up to two lines from
// the instrument's body data, every tap modulated by a second signal).
//
// A line, block by block: tap i reads the input D_i samples back and feeds
// back its own output, y[n] = x[n - D] + e y[n - D] (times the modulation
// m[n - D] when given); the tap sum s = sum g_i y_i (low-passed when a FIR
// length is set); each allpass stage t[n] = p[n - B] - a p[n] + a t[n - B];
// the output is the last stage delayed by the output delay.
//
// Units: delays in seconds in the settings, whole samples in the lines
// (tap delays at least 1, allpass delays at least 1, the output delay 0 or
// more); rates in Hz.
//
// Threads: model-update; audio (no lock, no allocation)
// configure() runs on the thread that applies a parameter set, between two
// blocks, and may allocate; render() and reset() run on the audio thread
// and allocate nothing.
//
// Failure: numbers from files are held in range by configure(): delays that
// are negative or not numbers count as 0, delays are held at most
// kMaxLineDelaySeconds, echo factors within +-kMaxEchoFactor (a comb never
// grows), tap gains within +-kMaxTapGain (0 for NaN). Tables of unequal
// sizes in the instrument's body data are cut to their common length. Bus
// shapes that do not match are broken invariants ("foobar").
//
//   MicRenderer mics;
//   mics.configure(set, model.micPaths.configs[g]);      // per parameter set
//   mics.render(outputBus, sourceBus, micPaths.levelGains); // per block
#pragma once

#include "dsp/delay_buffer.h"
#include "dsp/simd_fir.h"

#include <cstdint>
#include <vector>

namespace qndl {

class Param;
class SampleChunk;
struct InstrumentData;
struct MicLineSettings;
struct MicPathConfig;

inline constexpr float kMaxLineDelaySeconds = 2.0f;
inline constexpr float kMaxEchoFactor = 0.9999f;
inline constexpr float kMaxTapGain = 9999.0f;

// The instrument body's allpass delays and gains (shared by the body
// renderer and the room reverb), cut to their common length with a warning.
void bodyAllpassLists(const InstrumentData& data, MicLineSettings& settings);

// Adds the anti-denormal feed to a block: -1e-16 to the first group of four
// samples, +1e-16 to the second, alternating.
void addDenormalGuard(float* block, int frames) noexcept;

struct MicLineSettings {
    float rate = 44100.0f;
    int blockSize = 64;
    std::vector<float> echoFactors;  // per tap
    std::vector<float> tapDelays;    // per tap, s
    std::vector<float> tapGains;     // per tap
    float cutoff = 0.0f;             // low-pass cutoff, Hz
    int firLength = 0;               // low-pass taps at 44100 Hz; 0: none
    std::vector<float> allpassGains;
    std::vector<float> allpassDelays;  // s
    float outputDelay = 0.0f;          // s

    // Comb taps for a reverberation time T: echo factor 10^(-3 d_i / T)
    // (60 dB after T seconds) and gain sqrt(d_0 / d_i) x weight x (-1, +1,
    // -1, ...). Delays at or below 1 us (or not numbers) count as 1 us.
    void setCombTaps(float reverbTime, float weight);
};

class MicLine {
public:
    // Takes the settings; keeps the lines' content where sizes allow.
    // Unequal tap lists (28) or allpass lists (101) are broken invariants.
    void configure(const MicLineSettings& settings);
    // Silence in every line and the low-pass history; frame count 0.
    void reset() noexcept;

    // The next input block: a copy of a bus channel, or zeroed for the
    // caller to fill. The caller adds the denormal guard.
    float* writeInput(const SampleChunk& bus, int channel) noexcept;
    float* nextInputBlock() noexcept;
    float* currentInputBlock() noexcept { return input_.currentBlock(); }
    // The taps of the current input block, each modulated by `modulation`
    // (a line holding the modulation, sized for maxTapDelay) when given.
    void renderTaps(DelayBuffer* modulation) noexcept;
    // A block of taps that carry nothing: the tap sum is silence and the
    // combs and the low pass keep their state (see BodyRenderer).
    void restTaps() noexcept;
    // Samples of a silent modulation after which every tap's line and the
    // low pass hold only what the modulation's silence let through.
    unsigned tapMemory() const noexcept;
    // The allpass stages and the output delay; returns the output block,
    // valid until the next renderAllpass (it may lie inside a line).
    const float* renderAllpass() noexcept;

    size_t tapCount() const { return taps_.size(); }
    size_t stageCount() const { return stages_.size(); }
    unsigned tapDelay(size_t i) const { return taps_[i].delay; }
    float tapGain(size_t i) const { return taps_[i].gain; }
    float tapEchoFactor(size_t i) const { return taps_[i].echo; }
    unsigned stageDelay(size_t i) const { return stages_[i].delay; }
    unsigned outputDelay() const { return outputDelay_; }
    unsigned maxTapDelay() const { return maxTapDelay_; }
    std::uint64_t frameCount() const { return frameCount_; }
    bool hasLowPass() const { return firLength_ != 0 && fir_.length() > 1; }
    // Calls f(value) for every sample the line holds (tests look for
    // denormal numbers).
    template <typename F>
    void forEachStateValue(F f) const;

private:
    struct Tap {
        DelayBuffer line;  // the comb's output (a follower's stays unused)
        float echo = 0.0f;
        float gain = 0.0f;
        unsigned delay = 1;
        // The taps after this one with its delay and echo: the same comb,
        // so they only add their gains' shares of its output.
        unsigned followers = 0;
        size_t leader = SIZE_MAX;  // the run's first tap (itself when it leads)
        float echoWas = 1.0f;      // the echo of the last configuration
    };
    struct Stage {
        DelayBuffer line;
        float gain = 0.0f;
        float negGain = 0.0f;
        unsigned delay = 1;
    };

    void updateDelayRanges();
    // Marks the runs of neighbouring taps of one delay and echo; a tap
    // leaving a run takes its leader's line, which is the one it had.
    void findSharedCombs();
    template <bool kShared>
    void renderTapsOf(DelayBuffer* modulation, float* sum) noexcept;
    // sum += each follower's gain x y, one after the other, in one pass.
    void addFollowers(size_t leader, const float* y, float* sum) noexcept;
    // y = the tap's comb (and modulation) and sum += its gain x y, in one
    // pass; the comb's delay at least a block, or eight samples with an
    // echo.
    void renderTapInOnePass(Tap& t, const DelayBuffer* modulation, float* y, float* sum) noexcept;

    std::vector<Tap> taps_;
    bool sharedTaps_ = false;  // a run of one comb or a tap without an echo
    std::vector<Stage> stages_;
    DelayBuffer outputLine_;
    DelayBuffer input_;
    DelayBuffer tapSum_;
    unsigned outputDelay_ = 0;
    unsigned maxTapDelay_ = 1;
    std::uint64_t frameCount_ = 0;
    int firLength_ = 0;
    float firCutoff_ = 0.0f;
    SimdFir fir_;
    int blockSize_ = 0;
};

// The reflected sound of one radiating board at every output.
class MicRenderer {
public:
    // One line per output of `config` (the table's configuration of this
    // board), the board's allpass curves at the Lid Position. With the
    // engine's group rendering off nothing changes. The set must be
    // prepared and the config must have one path per output (535).
    void configure(const Param& set, const MicPathConfig& config);
    // outBus channel i += gains[i] x line i's output, line i fed by source
    // channel i (or the one source channel). outBus has one channel per line
    // (559); sourceBus 1 or as many (560); gains one per line.
    void render(SampleChunk& outBus, const SampleChunk& sourceBus, const std::vector<float>& gains) noexcept;
    void reset() noexcept;

    size_t lineCount() const { return lines_.size(); }
    const MicLine& line(size_t i) const { return lines_[i]; }

private:
    std::vector<MicLine> lines_;
};

// The instrument body: min(outputs, 2) lines of decaying comb taps whose
// taps are modulated by a second mono signal (the pedal's damper value).
// While that signal has been exactly 0 for longer than the taps remember,
// the taps carry only the denormal guard's trace (far below -120 dBFS) and
// rest; the allpass stages and output delays go on ringing out.
class BodyRenderer {
public:
    void configure(const Param& set);
    // outBus channel i += line i's output; sourceBus mono (480),
    // modulationBus mono of outBus's length (474), outBus one channel per
    // line (479).
    void render(SampleChunk& outBus, const SampleChunk& sourceBus, const SampleChunk& modulationBus) noexcept;
    void reset() noexcept;

    size_t lineCount() const { return lines_.size(); }
    const MicLine& line(size_t i) const { return lines_[i]; }
    // Whether the last block's taps rested; with resting off they always run.
    bool tapsRested() const noexcept { return rested_; }
    void setResting(bool on) noexcept { restingOn_ = on; }

private:
    std::vector<MicLine> lines_;
    DelayBuffer modulation_;
    std::uint64_t silentModulation_ = 0;  // samples of exact 0 in a row
    std::uint64_t restAfter_ = 0;
    bool rested_ = false;
    bool restingOn_ = true;
};

template <typename F>
void MicLine::forEachStateValue(F f) const {
    const auto each = [&f](const DelayBuffer& b) {
        for (unsigned n = 0; n < b.capacity(); ++n) f(b.sampleAt(static_cast<int>(n), 0));
    };
    if (blockSize_ == 0) return;
    for (const Tap& t : taps_) each(t.line);
    for (const Stage& s : stages_) each(s.line);
    each(input_);
    each(tapSum_);
    each(outputLine_);
}

}  // namespace qndl
