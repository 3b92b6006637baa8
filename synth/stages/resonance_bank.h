// SPDX-License-Identifier: GPL-3.0-or-later
// The sympathetic resonance bank (`HarpBank`): every string partial of the
// model is a two-pole resonator driven by the voices' common excitation;
// lifting a note's damper (key or pedal) lowers its resonators' decay at
// once, letting it fall raises the decay by at most a slew per block. A
// resonator stands for the partials of every note listing it: it takes up
// the excitation in the share of those strings that are open (the mean of
// their damper factors, or the pedal's if larger), so a held key alone
// opens a shared resonator only by its own part; with every damper down it
// stands for the closed strings and answers in full at the damped decay.
// Also the pedal smoother (`ControlSmoother`), which spreads a block-rate
// pedal value over a Gaussian window, and the pedal damper value the bank
// follows (`PedalDamperTracker`).
//
// Units: frequencies in Hz, decay rates in 1/s (amplitude falls as
// e^(-h t)), damper lifts and pedal values 0 (closed) .. 1 (lifted).
//
// Threads: model-update (configure, may allocate); audio (no lock, no allocation)
//
// Failure: a note listing a resonator at or beyond the first always-free
// index is a broken invariant ("usnd" 321), and so are a non-mono or
// mismatched block ("usnd" 259), a smoother window that is not a multiple
// of 4 ("usnd" 37), a block size other than the configured one ("usnd" 12)
// and a kernel of the wrong size ("usnd" 25). A smoother window of 0
// passes the value through unsmoothed.
//
//     HarpBank bank;  bank.configure(settings, model.resonanceData);
//     bank.setNoteDamper(note, lift);                    // from the key dampers
//     bank.process(out, voiceBus, pedalDamper);           // each block
#pragma once

#include "dsp/sample_chunk.h"
#include "dsp/simd_vector.h"
#include "synth/voice/oscillator_bank.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qndl {

class Param;
class PianoModel;
struct ResonanceData;

// A damper lift x (0..1) as the resonators feel it: 2 / ((x - 1)^4 + 1) - 1.
float damperFactor(float lift) noexcept;

// Spreads a value set once per block over a Gaussian window of W samples.
class ControlSmoother {
public:
    // No-op when W and B are both unchanged.
    void configure(unsigned window, unsigned blockSize);
    // Makes v the target; a new value clears the steady flag.
    void setTarget(float v) noexcept;
    float target() const noexcept { return target_; }
    void process(unsigned blockSize) noexcept;
    const SampleChunk& output() const noexcept { return output_; }
    bool isSteady() const noexcept { return steady_; }

private:
    unsigned window_ = ~0u;
    unsigned blockSize_ = 0;
    SimdVector kernel_;
    std::vector<float> history_;  // newest first
    SampleChunk output_;
    float target_ = 0.0f;
    bool steady_ = false;
    bool constant_ = false;
};

// The pedal damper value of a block from the sustain and harmonic pedals:
// after the sustain pedal drops through the threshold the harmonic pedal
// does not hold the strings for 0.3 s.
class PedalDamperTracker {
public:
    void reset() noexcept {
        countdown_ = 0;
        above_ = false;
    }
    // The damper curve of the pedal value for the block, 0..1.
    float update(float sustain, float harmonic, float threshold, int frames, float rate) noexcept;
    // The pedal value of the last block before its curve.
    float value() const noexcept { return value_; }

private:
    float value_ = 0.0f;
    int countdown_ = 0;
    bool above_ = false;
};

// The sample processing behind the bank.
class ObfHImpB {
public:
    virtual ~ObfHImpB() = default;
    virtual void setResonatorCount(int n) = 0;
    virtual void setCoefficients(int index, float k0, float nk1, float nk2) noexcept = 0;
    virtual void process(SampleChunk& out, const SampleChunk& in) noexcept = 0;
    virtual void clearState() noexcept = 0;
};

// Which resonator kernel a bank runs: the exported SSE routine, its AVX2
// form (the same output bit for bit), the AVX2 form with fused
// multiply-adds (its own rounding, at least as close to the exact filter:
// tests/synth/stages/resonance_kernels_test.cpp), or the exact filter
// itself, every step and sum in double precision (one resonator at a
// time, many times slower: the reference the others are measured against).
enum class HarpPath { kSse, kAvx2, kAvx2Fma, kExact };

// The path new banks take: the fused one by default. A path the processor
// cannot run gives way to the next plain one, as setPath does. For comparing
// the kernels through the whole engine; set before the engine is built.
void setDefaultHarpPath(HarpPath path) noexcept;
HarpPath defaultHarpPath() noexcept;

// Resonators four to a lane group, two groups per step, in the exported
// vector routine do_harp_sse_asm (synth/voice/oscillator_bank.h), or in an
// AVX2 form where the processor has it (chosen at construction); blocks are
// a multiple of four frames.
class HarpImpl_SIMD : public ObfHImpB {
public:
    // Scratch for blocks of up to maxFrames frames.
    explicit HarpImpl_SIMD(int maxFrames = 64);
    void setMaxFrames(int maxFrames);
    void setResonatorCount(int n) override;
    void setCoefficients(int index, float k0, float nk1, float nk2) noexcept override;
    void process(SampleChunk& out, const SampleChunk& in) noexcept override;
    void clearState() noexcept override;

    int resonatorCount() const noexcept { return count_; }
    int groupCount() const noexcept { return groups_; }
    std::uint64_t operationCount() const noexcept { return operations_; }

    // The kernel in use; an AVX2 one is taken only where the processor has
    // its instructions.
    HarpPath path() const noexcept { return path_; }
    void setPath(HarpPath path) noexcept;

private:
    void processExact(float* out, const float* in, int frames) noexcept;

    HarpPath path_ = HarpPath::kSse;
    int count_ = -1;
    int groups_ = 0;
    SimdVector coefficients_;  // per group three quads: k0, k1, k2
    SimdVector state_;         // per group two quads: y[n-2], y[n-1]
    SimdVector scratch_;       // one quad per frame
    std::vector<double> exactState_;  // the exact path's state, laid out as state_
    std::uint64_t operations_ = 0;
};

struct HarpBankSettings {
    float engineRate = 48000.0f;
    int blockSize = 64;
    float detuneSpread = 0.0f;  // k: resonators sit at f0 (1 + k + k u), u uniform in [0, 1)
    float slewFactor = 1.0f;    // s: a falling damper raises the decay by s a B / R per block

    static HarpBankSettings fromParams(const Param& set);
};

class HarpBank {
public:
    HarpBank();
    ~HarpBank();
    HarpBank(const HarpBank&) = delete;
    HarpBank& operator=(const HarpBank&) = delete;

    void configure(const HarpBankSettings& settings, const ResonanceData& data);
    void configure(const Param& set, const PianoModel& model);

    void setNoteDamper(int note, float lift) noexcept;
    void process(SampleChunk& out, const SampleChunk& excitation, float pedalDamper) noexcept;
    // The resonators silent and their coefficients as set up.
    void reset() noexcept;

    int resonatorCount() const noexcept { return static_cast<int>(resonators_.size()); }
    int groupCount() const noexcept { return impl_->groupCount(); }
    // The current decay rate of resonator i (1/s) and its frequency (Hz).
    float decayRate(int i) const noexcept { return resonators_[static_cast<size_t>(i)].decay; }
    float frequency(int i) const noexcept { return resonators_[static_cast<size_t>(i)].frequency; }
    float slewPerBlock(int i) const noexcept { return resonators_[static_cast<size_t>(i)].slew; }

private:
    struct Note {
        std::vector<unsigned> resonators;
        float lift = 0.0f;
        float factor = 0.0f;
    };
    struct Resonator {
        float baseFrequency = 0.0f;
        float frequency = 0.0f;
        float dampedDecay = 0.0f;
        float decaySpan = 0.0f;
        float inputGain = 0.0f;
        float sinW = 0.0f;
        float cosW = 1.0f;
        float slew = 0.0f;
        float decay = 0.0f;
        float damper = 0.0f;
        float openSum = 0.0f;  // the damper factors of its notes, summed
        float applied = -1.0f;
        float appliedShare = -1.0f;
        std::vector<unsigned> notes;
    };

    void updateResonators() noexcept;
    // Puts a resonator on the list the next update looks at.
    void list(unsigned resonator) noexcept;

    std::unique_ptr<HarpImpl_SIMD> impl_;
    std::vector<Note> notes_;
    bool needsUpdate_ = true;
    unsigned firstFree_ = 0;
    std::vector<Resonator> resonators_;
    std::vector<std::uint8_t> dirty_;   // the damper to work out again
    std::vector<std::uint8_t> listed_;  // on touched_
    std::vector<unsigned> touched_;     // room for every resonator, each once
    bool everyResonator_ = true;       // the pedal moved: look at them all
    float pedal_ = -1.0f;
    float sampleTime_ = 1.0f / 48000.0f;
};

}  // namespace qndl
