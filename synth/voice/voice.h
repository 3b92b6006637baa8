// SPDX-License-Identifier: GPL-3.0-or-later
// Note generator (`NoteGenerator`): the voice that sounds one struck note
// as a bank of decaying partials under a partial governor, with the attack
// recording, the release sound, felt noise, a key-release recording, a
// displacement-dependent gain, a quadratic waveshaper, three gain envelopes
// and an out-of-control guard.
//
// A voice renders internal blocks (a multiple of 16 frames) into a main
// output (strings), a second output (attack, release sounds) and a mix. The
// worker may compute main-bank blocks ahead into the voice's ring of 8.
// Units: seconds, Hz, dB where named; damper level 1 lifted, 0 resting.
//
// Threads: audio (no allocation); worker
// renderAhead runs on the synthesis worker: it only try-locks the voice's
// render lock. Everything else runs on the audio thread, which waits on the
// render and ring locks only for the worker (both lend the audio thread's
// priority to it while it waits).
// Failure: a voice whose output is not finite or runs away (10 or more) is
// silenced, its state cleared and the voice finished, with one warning per
// process; the process goes on. Recording data that cannot be used (a
// stereo key-release recording) leaves that part silent.
//
//   NoteGeneratorShared shared;  NoteGeneratorPool pool(noteGeneratorFactory(shared));
//   voice->start(noteStart);     // at note on, then block by block:
//   voice->render(main, second, mix, false);   // until voice->finished()
#pragma once

#include "bas/mutex.h"
#include "dsp/sample_chunk.h"
#include "synth/voice/attack_signal.h"
#include "synth/voice/felt_string_noise.h"
#include "synth/voice/generator_base.h"
#include "synth/voice/partial_governor.h"
#include "synth/voice/partial_table.h"
#include "synth/voice/voice_output_mix.h"
#include "synth/voice_allocator.h"

#include <array>
#include <atomic>

namespace qndl {

// What every voice of a pool shares: the note-start scratch table (used
// only inside a start, on the audio thread).
struct NoteGeneratorShared {
    // blockFrames: the engine's internal block, the size of the blocks the
    // worker computes ahead (blocks of another size are rendered directly).
    explicit NoteGeneratorShared(int blockFrames = 64);
    PartialTable scratch;
    int blockFrames;
};

// A gain that falls by a fixed factor per sample.
struct ExpRamp {
    float gain = 1.0f;
    float step = 1.0f;
    float fastStep = 1.0f;
    float floorGain = 0.0f;
    bool active = false;

    // Loses d dB less what a decay rate b loses in c seconds, over c seconds.
    void setup(float rate, float b, float c, float d) noexcept;
};

struct ReleaseFade {
    float gain = 1.0f;
    float step = 1.0f;
    bool active = false;
    unsigned elapsed = 0;
    unsigned length = 0;
};

class NoteGenerator final : public GeneratorBase {
public:
    static constexpr int kRingBlocks = 8;
    static constexpr int kReleaseSoundCapacity = 64;

    NoteGenerator(int voiceIndex, NoteGeneratorShared& shared);
    ~NoteGenerator() override;

    void start(const NoteStart& noteStart) noexcept override;
    [[nodiscard]] bool render(SampleChunk& main, SampleChunk& second, SampleChunk& mix,
                              bool nonBlocking) noexcept override;
    bool queueMainBank(SampleChunk& main, BankBatch& batch) noexcept override;
    [[nodiscard]] bool renderAhead(unsigned frames, int threadIndex) noexcept override;
    void setDamper(bool engaged, bool keyHeld, float level) noexcept override;
    void noteOff(float releaseValue) noexcept override;
    void beginRestrikeFade() noexcept override;
    void beginFinalDecay() noexcept override;
    void beginFastDecay() noexcept override;
    void kill() noexcept override;
    bool isInFinalDecay() const noexcept override { return finalDecay_.active; }
    void populateMemory(PopulateMode mode) noexcept override;
    const float* detuneFactors(unsigned& count) const noexcept override;
    // The string is linear: an older voice of the same note whose partials
    // sound here with the same coefficients adds its partial states (times
    // the ratio of the two voices' output gains) into this bank and keeps
    // only what is not a plain sum (its attack, its release sounds, any
    // partial without an exact match). Only while neither output is bent
    // or moving: no waveshaper, no displacement gain, no final decay or
    // re-strike fade running, no felt on the string, no fade-in, no block
    // rendered ahead.
    bool absorb(GeneratorBase& older) noexcept override;
    void holdAheadAt(unsigned samples) noexcept override { holdAt_.store(samples, std::memory_order_relaxed); }

    // ----- read by tests and the profile -----
    int voiceIndex() const noexcept { return voiceIndex_; }
    int mainPartialCount() const noexcept { return mainGovernor_.partialCount(); }
    bool secondFinished() const noexcept { return secondFinished_; }
    bool releaseSoundActive() const noexcept { return releaseSoundActive_; }
    int keyReleasePosition() const noexcept { return keyReleasePosition_; }
    float hammerSlope() const noexcept { return hammerSlope_; }
    unsigned blocksReady() const noexcept { return filled_.load(std::memory_order_acquire); }
    SynthGeneratorGovernor& mainGovernor() noexcept { return mainGovernor_; }
    // A quiet late voice's blocks (its attack done, no gain ramp, recording
    // or release sound, the felt at rest, no rms due) take a short form of
    // the steps after the bank, with the full form's bytes (on, the
    // default); off, every block takes the full form (kept for tests).
    void setQuietBlocks(bool on) noexcept { quietBlocks_ = on; }

private:
    void setupReleaseSound(const NoteModel& model, const HammerResult& hammer) noexcept;
    void startReleaseSound() noexcept;
    bool popReadyBlock(SampleChunk& main) noexcept;
    // Step 2 for a block queueMainBank started: finishes it and hands it to
    // main (in place when main is the queued chunk, else their storage
    // swapped where both own theirs, else copied).
    void takeQueuedBlock(SampleChunk& main) noexcept;
    void handStateToGovernor() noexcept;
    // Clears the three outputs and silences the voice for good (one warning).
    void runAway(SampleChunk& main, SampleChunk& second, SampleChunk& mix, double lastMain, double lastSecond) noexcept;
    // A block whose main and second outputs are silent: whether the voice is done.
    void endOnSilence() noexcept;
    // Whether this block takes the short form after the bank (see
    // setQuietBlocks); the felt's contact as the block takes it.
    [[gnu::always_inline]] inline bool quietBlock(float contact) const noexcept;

    int voiceIndex_;
    NoteGeneratorShared& shared_;
    RenderProfile& profile_;  // the process's render profile
    const NoteModel* model_ = nullptr;
    float volume_ = 0.0f;
    float decayScale_ = 1.0f;
    float directFraction_ = 0.0f;
    float outputGain_ = 0.0f;
    float mainBankLevel_ = 1.0f;
    float hammerSlope_ = 0.0f;

    SynthGeneratorGovernor mainGovernor_;
    // The random detune factor of each table entry (entries at the draw).
    ZeroedPages detunePages_;
    SimdVector detune_;
    unsigned detuneCount_ = 0;
    AttackSignal attack_;
    ExpRamp finalDecay_;
    ExpRamp damperDecay_;
    ReleaseFade restrikeFade_;
    FeltStringNoise felt_;

    // Key-release recording.
    const float* keyReleaseSamples_ = nullptr;
    int keyReleaseCount_ = 0;
    float keyReleaseGain_ = 0.0f;
    float keyReleaseLevel_ = 0.0f;
    int keyReleasePosition_ = -1;

    // Release sound: a small bank started when the damper falls on a
    // released key.
    PartialTable releaseTable_;
    SynthGeneratorGovernor releaseGovernor_;
    SampleChunk releaseBlock_;
    float releaseRate_ = 0.0f;
    float releaseAmplitude_ = 0.0f;
    float releaseDecayAtStart_ = 0.0f;
    float releaseFadePeriods_ = 0.0f;
    bool releaseSoundActive_ = false;
    bool releaseSoundEnabled_ = false;
    int blockLength_ = 0;

    // The output mix's gains and shape (set at note start), and whether the
    // displacement-dependent gain bends the main output.
    VoiceOutputMix out_;
    bool secondGainFinite_ = true;
    // The quiet blocks' sending pass and the block length and body send it
    // is for (2 n + body; 0: none taken yet this note).
    voice_mix_kernels::SendPass quietPass_ = nullptr;
    unsigned quietPassFor_ = 0;
    bool displaced_ = false;
    bool quietBlocks_ = true;

    // Displacement-dependent gain.
    float asymptote2_ = 1.0f;
    float integral_ = 0.0f;
    float displacementScale_ = 0.0f;

    int rmsCountdown_ = 0;
    float shapeA_ = 0.0f;
    float shapeB_ = 0.0f;
    unsigned maxDurationSamples_ = 0;
    bool secondFinished_ = false;
    std::atomic<bool> damped_{false};
    std::atomic<bool> keyHeld_{true};
    bool restruck_ = false;
    bool altMode_ = false;

    // Blocks rendered ahead by the worker.
    std::array<SampleChunk, kRingBlocks> ring_;
    std::atomic<unsigned> readIndex_{0};
    std::atomic<unsigned> filled_{0};
    std::atomic<unsigned> reserved_{0};
    // The audio thread may wait for the worker on both (the block it is
    // rendering ahead, the ring's bookkeeping): the worker then runs at the
    // audio thread's priority until it lets go.
    PriorityMutex renderLock_{LockRank::kVoiceRender};
    PriorityMutex ringLock_{LockRank::kVoiceRing};
    std::atomic<bool> busy_{false};
    std::atomic<bool> enabled_{false};
    std::atomic<unsigned> holdAt_{0};
    // The block queueMainBank started, until the render takes it.
    SampleChunk* queuedMain_ = nullptr;
};

// The pool's voice factory: NoteGenerators sharing one scratch table.
VoiceFactory noteGeneratorFactory(NoteGeneratorShared& shared);

}  // namespace qndl
