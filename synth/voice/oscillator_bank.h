// SPDX-License-Identifier: GPL-3.0-or-later
// Oscillator banks (`SGenImpl_Base` and its variants): sets of exponentially
// decaying sinusoids, each rendered by a second-order recurrence and summed
// into a mono block.
//
// A partial x[n] = A r^n sin(n w + phi) (w in radians per sample, 0 < r <= 1)
// obeys x[n+2] = 2 r cos(w) x[n+1] - r^2 x[n]. Each slot holds a state pair
// (x[n], x[n+1]) and a coefficient pair in one of two forms:
//   standard (a, b)  = (-r^2, 2 r cos w):        x[n+2] = b x[n+1] + a x[n]
//   Horner   (c0, c1) = (-r / (2 cos w), 2 r cos w): x[n+2] = (c0 x[n] + x[n+1]) c1
// The owner (the partial governor) computes both pairs; a bank only iterates.
// Scalar banks keep pairs side by side (slot i at floats 2i, 2i+1); the
// vector bank keeps groups of four slots (group g owns floats 8g..8g+7: the
// quad of first members, then the quad of second members) and pads the
// active slots to a multiple of 8 (Horner) or 4 (standard) with zero pairs.
// The vector bank renders with SSE, or with AVX2 where the processor has it
// (chosen once at run time); both give every partial the same values.
//
// Threads: audio (no lock, no allocation); worker
// setCapacity allocates and runs before rendering starts; every other
// operation is real-time safe. One thread at a time uses a bank.
// Failure: broken invariants (capacity not a multiple of 16, a state vector
// too small for the active groups, an unknown variant) are assertions.
//
//   std::unique_ptr<SGenImpl_Base> bank; createBank(bank, 3); bank->setCapacity(2048);
//   bank->count = n; bank->prepare(); bank->setCoefficientPairs(c); bank->setStatePairs(s);
//   bank->render(block); bank->applyFadeIn(block);
#pragma once

#include "bas/notices.h"
#include "dsp/sample_chunk.h"
#include "dsp/simd_vector.h"
#include "dsp/zeroed_pages.h"

#include <memory>
#include <vector>

namespace qndl {

class BankBatch;

class SGenImpl_Base {
public:
    virtual ~SGenImpl_Base() = default;

    virtual void setCapacity(int n);
    // After `count` is set: sizes the vectors and pads the unused slots.
    virtual void prepare() noexcept {}
    // Brings the bank's pages into memory (see ZeroedPages).
    virtual void populateMemory(PopulateMode mode) noexcept {
        populatePages(this, sizeof(*this), mode);
        rows.populate(mode);
    }
    virtual void setCoefficients(int i, float first, float second) noexcept = 0;
    // Pairs interleaved (first, second) per active slot.
    virtual void setCoefficientPairs(const float* pairs) noexcept = 0;
    virtual void setState(int i, float x0, float x1) noexcept = 0;
    virtual void setStatePairs(const float* pairs) noexcept = 0;
    // Moves the last active slot into slot i and shrinks `count` by one.
    virtual void removePartial(int i) noexcept = 0;
    // Adds the sum of all active partials to the first channel of out.
    virtual void render(SampleChunk& out) noexcept = 0;
    // render(out) of a cleared out left for the batch to run with other
    // banks' (whose result is that, bit for bit: out's first channel is
    // written whole, whatever it held); false: this bank cannot, nothing
    // is queued. Until the batch runs, the bank and out stay as they are
    // (a bank without active groups clears out at once). Only the vector
    // bank queues, where it renders with AVX2 in Horner form and out has at
    // most kBankMaxFrames frames. Inline, below BankBatch.
    bool queueRender(SampleChunk& out, BankBatch& batch) noexcept;

    // Multiplies the first `rampRemaining` samples of the block by the
    // quarter-sine fade-in; nothing when none remains.
    void applyFadeIn(SampleChunk& block) noexcept;
    // Starts a quarter-sine fade-in over `length` samples (1 = the first
    // sample only is silenced).
    void startFadeIn(int length) noexcept;

    // Reads slot i back (first, second) in whatever layout the bank has.
    virtual void coefficientsAt(int i, float& first, float& second) const noexcept = 0;
    virtual void stateAt(int i, float& x0, float& x1) const noexcept = 0;

    int rampRemaining = 0;
    int count = 0;
    int capacity = 0;
    double rampSin = 0.0;
    double rampCos = 1.0;
    double stepSin = 0.0;
    double stepCos = 1.0;
    bool hornerForm = false;
    // The pages coefficients and states view (before them: freed after them).
    ZeroedPages rows;
    SimdVector coefficients;
    SimdVector states;

protected:
    // Whether queueRender may queue this bank's Horner renders (the vector
    // bank on its AVX2 path sets it).
    bool batchable_ = false;
};

// Scalar banks: standard form, pairs side by side.
class SGenImpl_FPU : public SGenImpl_Base {
public:
    void prepare() noexcept override;
    void setCoefficients(int i, float first, float second) noexcept override;
    void setCoefficientPairs(const float* pairs) noexcept override;
    void setState(int i, float x0, float x1) noexcept override;
    void setStatePairs(const float* pairs) noexcept override;
    void removePartial(int i) noexcept override;
    void coefficientsAt(int i, float& first, float& second) const noexcept override;
    void stateAt(int i, float& x0, float& x1) const noexcept override;
};

// One sample at a time over all partials.
class SGenImpl_FPU_std final : public SGenImpl_FPU {
public:
    void render(SampleChunk& out) noexcept override;
};

// Two samples per pass over all partials.
class SGenImpl_FPU_fast final : public SGenImpl_FPU {
public:
    void render(SampleChunk& out) noexcept override;
};

// Which vector code a vector bank runs.
enum class BankPath { kSse, kAvx2 };

// The vector bank: four partials per SSE vector (eight per AVX2 vector).
class SGenImpl_SSE final : public SGenImpl_Base {
public:
    SGenImpl_SSE();

    void setCapacity(int n) override;
    void prepare() noexcept override;
    void populateMemory(PopulateMode mode) noexcept override;
    void setCoefficients(int i, float first, float second) noexcept override;
    void setCoefficientPairs(const float* pairs) noexcept override;
    void setState(int i, float x0, float x1) noexcept override;
    void setStatePairs(const float* pairs) noexcept override;
    void removePartial(int i) noexcept override;
    void render(SampleChunk& out) noexcept override;
    void coefficientsAt(int i, float& first, float& second) const noexcept override;
    void stateAt(int i, float& x0, float& x1) const noexcept override;

    // The path in use; kAvx2 is taken only where the processor has it.
    BankPath path() const noexcept { return path_; }
    void setPath(BankPath path) noexcept;

private:
    void renderStandard(float* out, int frames) noexcept;
    void ensureScratch(int frames);

    BankPath path_ = BankPath::kSse;
    ZeroedPages scratchPages_;
    SimdVector scratch_;  // one vector of lanes per frame, over scratchPages_
};

// True when the processor and the system run AVX2.
bool bankAvx2Available() noexcept;

// Replaces the holder's bank by a new one of the variant (0 scalar one
// sample at a time, 1 scalar two samples, 2 and 3 the vector bank); the old
// bank's capacity carries over. Vector banks are made in Horner form, the
// scalar ones (which evaluate only the standard form) in standard form.
void createBank(std::unique_ptr<SGenImpl_Base>& holder, int variant);

// Frames the vector renders handle per call at most (larger blocks are
// rendered in pieces of this size).
inline constexpr int kBankMaxFrames = 1024;

}  // namespace qndl

extern "C" {
// Horner-form bank: per pair of groups (state quads x[n], x[n+1] of A, then
// of B; coefficient quads c0, c1 of A, then of B) advances `frames` samples
// and adds the sum of all lanes to out. scratch holds one quad per frame
// and is overwritten. Pointers 16-byte aligned, frames a multiple of 4,
// groups even.
void do_synthesis_sse_1c_horner_asm(float* state, const float* coefs, int groups, float* out, int frames,
                                    float* scratch);
// Resonators driven by one input, per lane y[j] = (a x[j] + b y[j-1]) + c y[j-2].
// Per pair of groups: state quads y[n-2] A, y[n-1] A, y[n-2] B, y[n-1] B;
// coefficient quads a, b, c of A, then of B. scratch (one quad per frame)
// accumulates and is not cleared here; out gets the sum of its lanes, added
// from the first lane on. Pointers 16-byte aligned, frames a multiple of 4,
// groups even.
void do_harp_sse_asm(float* state, const float* coefs, int groups, const float* input, float* out, int frames,
                     float* scratch);
}

namespace qndl::bank_kernels {
// The AVX2 Horner kernel over the vector bank's group layout; the
// same contract as do_synthesis_sse_1c_horner_asm (groups even, scratch of
// eight floats per frame, 32-byte aligned). With flushTiny every state
// value first becomes (x + 1e-12) - 1e-12, the bank's denormal guard, as it
// is loaded.
void hornerAvx2(float* state, const float* coefs, int groups, float* out, int frames, float* scratch,
                bool flushTiny = false) noexcept;
// One bank's hornerAvx2 call but its scratch (groups even, frames a
// multiple of 4 and at most kBankMaxFrames, pointers as there).
struct HornerJob {
    float* state;
    const float* coefs;
    int groups;
    float* out;
};
// Floats of hornerAvx2Packed's scratch for blocks of `frames`.
constexpr int packedScratchFloats(int frames) { return 3 * (8 * frames + 24) + 8; }
// Renders every job as hornerAvx2 would into a cleared out, bit for bit,
// each bank with its own recurrences, sums and output (each out becomes
// 0 + its sum, whatever it held); only the loops over the frames are
// shared: the last pass of banks whose last pass is short (1..5 vectors)
// runs together with up to two others' (six vectors at most). scratch:
// packedScratchFloats(frames), 16-byte aligned, overwritten.
void hornerAvx2Packed(const HornerJob* jobs, int count, int frames, float* scratch, bool flushTiny) noexcept;
// The AVX2 resonator kernel: the contract of do_harp_sse_asm, and the same
// value for every resonator and the same sum in the same order (eight
// resonators per vector, several vectors in flight).
void harpAvx2(float* state, const float* coefs, int groups, const float* input, float* out, int frames,
              float* scratch) noexcept;
// out[k] += the four lanes of scratch quad k, summed from the first lane on
// (frames a multiple of 4): the last step of both resonator kernels.
void addLaneSumsInOrder(const float* scratch, float* out, int frames) noexcept;
}  // namespace qndl::bank_kernels

namespace qndl {

// Bank renders of one block queued by several banks (queueRender) and run
// together, so that small banks share their passes over the frames.
// Threads: audio (no allocation but reserve); one thread at a time.
class BankBatch {
public:
    // Room for n renders of at most kBankMaxFrames (allocates; before
    // rendering starts).
    void reserve(int n);
    // One more render of `frames` (the block's; every job of a run has the
    // same); asserts room.
    void add(const bank_kernels::HornerJob& job, int frames) noexcept {
        QNDL_ASSERT(static_cast<size_t>(count_) < jobs_.size());
        QNDL_ASSERT(count_ == 0 || frames == frames_);
        frames_ = frames;
        jobs_[static_cast<size_t>(count_++)] = job;
    }
    // Renders every queued job and empties the batch.
    void run() noexcept;
    int size() const noexcept { return count_; }

private:
    // Room for the jobs (sized by reserve); the first count_ are queued.
    std::vector<bank_kernels::HornerJob> jobs_;
    int count_ = 0;
    SimdVector scratch_;
    int frames_ = 0;
};

inline bool SGenImpl_Base::queueRender(SampleChunk& out, BankBatch& batch) noexcept {
    const int frames = out.frames();
    if (!batchable_ || !hornerForm || frames > kBankMaxFrames) return false;
    QNDL_ASSERT(frames % 4 == 0);
    const int groups = (count + 3) / 4;
    if (groups == 0) {
        out.clearChannel(0);
        return true;
    }
    // Horner slots are padded to whole pairs of groups.
    const int pairedGroups = (groups + 1) / 2 * 2;
    batch.add({states.data(), coefficients.data(), pairedGroups, out.channel(0)}, frames);
    return true;
}

}  // namespace qndl
