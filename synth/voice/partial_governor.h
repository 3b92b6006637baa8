// SPDX-License-Identifier: GPL-3.0-or-later
// Partial governor (`SynthGeneratorGovernor`): turns a note's partial table
// into the coefficient and state pairs of one oscillator bank and keeps
// them right block by block: pitch bend (slewed at 13781 cents/s), the
// note's own pitch glide, release damping shaped by the damper's position
// on the string; renders the bank with its fade-in and drops partials whose
// energy has fallen below 1e-12.
//
// Units: frequencies in Hz, decay rates in 1/s (amplitude), cents, seconds;
// damper level 1 = lifted, 0 = resting on the string.
//
// Threads: audio (no lock, no allocation); worker
// One thread at a time renders (the voice's render lock); setTargetPitch
// and setDamper may come from the audio thread while the worker renders:
// those values are atomics, as is the release progress, which the audio
// thread reads when it takes a block the worker rendered ahead.
// Failure: partials that cannot sound (non-finite data, a negative decay
// rate, an undamped partial with an amplitude) are dropped at load with one
// warning per process; broken invariants are assertions.
//
//   gov.setCapacity(2048);
//   gov.setTargetPitch(0); gov.setDamper(1, false, true); gov.setDamperPosition(x);
//   gov.setup(note, velocityGain, fadePeriods, table); while (...) gov.processBlock(block, stats);
#pragma once

#include "synth/render_profile.h"
#include "dsp/simd_vector.h"
#include "dsp/zeroed_pages.h"
#include "synth/voice/oscillator_bank.h"

#include <atomic>
#include <memory>

namespace qndl {

class PartialTable;
class SampleChunk;
struct NoteModel;

class SynthGeneratorGovernor {
public:
    SynthGeneratorGovernor();

    // Creates the bank (vector variant) and room for n partials.
    void setCapacity(int n);

    void setTargetPitch(float cents) noexcept { targetCents_.store(cents, std::memory_order_relaxed); }
    void setDamper(float level, bool damped, bool keyHeld) noexcept {
        damperLevel_.store(damped && altMode_ && level == 1.0f ? 0.0f : level, std::memory_order_relaxed);
        damped_.store(damped, std::memory_order_relaxed);
        keyHeld_.store(keyHeld, std::memory_order_relaxed);
    }
    void setDamperPosition(float x) noexcept { damperPosition_ = x; }

    // A new note: loads the table (pruning it in place) and the release
    // and glide data of the note.
    void setup(const NoteModel& model, float velocityGain, float fadePeriods, PartialTable& table) noexcept;
    // Loads a partial table into the bank (also the release sound's way).
    void load(float rate, float fadePeriods, PartialTable& table, int blockLength) noexcept;
    // Whether the coefficients must be recomputed; advances the pitch.
    bool update() noexcept;
    void computeCoefficients() noexcept;
    // update, recompute when needed, render, release progress.
    void processBlock(SampleChunk& block, SynthStats& stats) noexcept;
    // Render only (adds to the block).
    void render(SampleChunk& block, SynthStats& stats) noexcept;
    // processBlock in two halves around a batch of banks: beginBlock
    // updates, recomputes when needed and queues the bank's render of block
    // on the batch (or, where the bank cannot queue, renders it at once);
    // after the batch has run, finishBlock does the rest. Bit for bit
    // processBlock's result over a cleared block, whatever block held;
    // nothing else may touch the governor between.
    void beginBlock(SampleChunk& block, BankBatch& batch, SynthStats& stats) noexcept;
    void finishBlock(SampleChunk& block, SynthStats& stats) noexcept;
    // Drops every partial at once (a voice whose output ran away).
    void silence() noexcept;
    // Takes over the partials of an older note of the same string that
    // sound here with the very same coefficients (frequency, decay and
    // damping, so the same recurrence): each one's state, times `gain`, is
    // added to the matching partial's (the string is linear: the two
    // vibrations superpose), its energy is taken again from the summed
    // state, and it leaves `older`. Partials of `older` without such a match
    // stay there. Partials match by the entry of the note's table they came
    // from. Both banks must be at the same sample of the music. Returns how
    // many partials moved.
    int absorb(SynthGeneratorGovernor& older, float gain) noexcept;
    // Brings the rows' and the bank's pages into memory (see populatePages).
    void populateMemory(PopulateMode mode) noexcept;

    int partialCount() const noexcept { return bank_ ? bank_->count : 0; }
    float releaseProgress() const noexcept { return releaseProgress_.load(std::memory_order_relaxed); }
    float releaseTime() const noexcept { return releaseTime_; }
    float releaseDamping() const noexcept { return releaseDamping_; }
    float currentCents() const noexcept { return currentCents_; }
    float pitchRatio() const noexcept { return pitchRatio_; }
    bool fresh() const noexcept { return fresh_; }
    float decayRate(int i) const noexcept { return decayRate_[i]; }
    float frequency(int i) const noexcept { return frequency_[i]; }
    float energy(int i) const noexcept { return energy_[i]; }
    float twoCos(int i) const noexcept { return twoCos_[i]; }
    unsigned samplesRendered() const noexcept { return samplesRendered_; }
    SGenImpl_Base* bank() noexcept { return bank_.get(); }
    float releaseAmount() const noexcept { return releaseAmount_; }
    float releaseShape(int i) const noexcept { return releaseShape_[i]; }
    // While the damper acts, each block scales the release's coefficient
    // rows by the energy correction's factor (on, the default) or takes
    // every partial's exponentials again (off: the plain form, kept for
    // tests and the bench).
    void setScaledRelease(bool on) noexcept { scaledRelease_ = on; }
    // A block that asks nothing new of the bank passes update() by (on, the
    // default, the same bytes); off, every block takes update() (the plain
    // form, kept for tests).
    void setSteadyBlocks(bool on) noexcept { steadyBlocks_ = on; }

    static constexpr float kUnset = -1e6f;

private:
    // Whether the block asks nothing new of the bank (no damper acting or
    // moved, the pitch where the last block left it, no glide running):
    // then it takes what update() would, the bend's ratio, and update() is
    // passed by.
    [[gnu::always_inline]] inline bool steadyBlock() noexcept;
    void prune() noexcept;
    // prune's second half: drops the partials below the floor and sizes
    // the rows to the bank.
    void dropBelowFloor() noexcept;
    // What follows the bank's render of the block (n partials rendered):
    // the fade-in, prune, the samples counted.
    void afterBank(SampleChunk& block, int n, SynthStats& stats) noexcept;
    // The block's end: its frames and the release progress.
    void endBlock(const SampleChunk& block) noexcept;
    // Moves the last partial into slot i (the bank's slot too) and drops one.
    void removeSlot(int i) noexcept;
    void exponentials(float* out, const float* in, unsigned n) noexcept;
    void writePairs(float* pairs, unsigned n) const noexcept;
    void scaleReleaseRows() noexcept;

    // The pages every row below views (declared first: freed last).
    ZeroedPages rowPages_;
    std::unique_ptr<SGenImpl_Base> bank_;
    float sampleTime_ = 0.0f;
    unsigned samplesRendered_ = 0;
    SimdVector energy_;
    SimdVector blockDecay_;
    bool fresh_ = false;
    SimdVector frequency_;
    SimdVector decayRate_;
    SimdVector twoCos_;
    int blockLength_ = -1;
    float pitchRatio_ = 1.0f;
    SimdVector releaseShape_;
    float releaseAmount_ = 0.0f;
    float releaseDamping_ = 0.0f;
    float lastRatio_ = kUnset;
    float currentCents_ = 0.0f;
    float bendCents_ = 0.0f;   // the cents bendRatio_ was computed for
    float bendRatio_ = 1.0f;   // 2^(bendCents_ / 1200)
    std::atomic<float> targetCents_{kUnset};
    float appliedLevel_ = 0.0f;
    std::atomic<float> damperLevel_{kUnset};
    float appliedPosition_ = 0.0f;
    float damperPosition_ = kUnset;
    float sampleTime2_ = 0.0f;
    unsigned lastBlockFrames_ = 0;
    float releaseCutoff_ = 0.0f;
    float releaseScale_ = 0.0f;
    float releaseDb_ = 0.0f;
    float damperTime_ = 0.0f;
    float fundamental_ = 0.0f;
    std::atomic<bool> damped_{false};
    std::atomic<bool> keyHeld_{false};
    bool releaseShapeValid_ = false;
    bool glideDone_ = false;
    bool altMode_ = false;
    float glideAmount_ = 0.0f;
    float glideTime_ = 0.0f;
    float releaseRatio_ = 1.0f;
    float velocityGain_ = 0.0f;
    float releaseTime_ = 0.0f;
    std::atomic<float> releaseProgress_{0.0f};  // written by the rendering thread alone
    float releasePoly_[4] = {};

    // Working rows of computeCoefficients, sized at setCapacity.
    SimdVector angle_, totalDecay_, startAmplitude_, startPhase_, work_, pairs_;
    // The damped release's block decays of each partial without and with
    // the damper's shape (kept while the release's values, the pitch and
    // the partials stay).
    // releasePairs_ + releasePairsLow_: the coefficient pairs with the
    // damper's shape and no correction.
    SimdVector releaseFree_, releaseShaped_, releasePairs_, releasePairsLow_;
    bool releaseRowsValid_ = false;
    bool scaledRelease_ = true;
    bool steadyBlocks_ = true;
    // The table entry each slot's partial came from (moves with it), and
    // absorb's map from an entry to its slot plus one (zero elsewhere).
    SimdVector source_, foldMap_;
    // Partials of the render beginBlock queued (0: none).
    int queuedPartials_ = 0;
};

}  // namespace qndl
