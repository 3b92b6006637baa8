// SPDX-License-Identifier: GPL-3.0-or-later
// A circular delay line written block by block.
//
// The current block is the block most recently taken for writing; delays
// count back from each sample of it, so a delay of 0 reads the current block
// itself and a delay of d reads the sample d positions earlier. The line
// holds every delay up to its limit for a whole block. A delay shorter than
// the block may read the line's own current block: reads run forward sample
// by sample in effect, so a feedback comb written into its own current block
// sees the samples it has just produced.
//
// Threads: message or model-update for setDelayRange (allocates); audio
// (no lock, no allocation) for the rest.
#pragma once

#include "bas/notices.h"
#include "dsp/param_smoother.h"
#include "dsp/simd_vector.h"
#include "dsp/vector_ops.h"

#include <algorithm>

namespace qndl {

class SampleChunk;

class DelayBuffer {
public:
    DelayBuffer() = default;

    // Sizes the line for blocks of blockSize samples and delays up to
    // maxDelay samples, keeping the content when the block size stays.
    // A block size of -1 keeps the current one (the storage is only grown,
    // never shrunk, so lowering the limit is free).
    void setDelayRange(int blockSize, unsigned maxDelay);

    // Advances by one block and returns it, zeroed on request.
    float* nextWriteBlock(bool zero) noexcept {
        QNDL_ASSERT(capacity_ != 0);
        writePos_ += static_cast<unsigned>(blockSize_);
        if (writePos_ >= capacity_) writePos_ = 0;
        float* block = currentBlock();
        if (zero) vops::clear(block, static_cast<size_t>(blockSize_));
        return block;
    }
    // Copies one block of samples into the next write block and returns it.
    float* writeBlock(const float* samples) noexcept;
    // Copies channel c of chunk (frames equal to the block size) into the
    // next write block and returns it.
    float* writeChannel(const SampleChunk& chunk, int c) noexcept;

    // out = the current block delayed by the smoother's value (steady: an
    // integer delay; gliding: one value per sample, linearly interpolated,
    // advancing the smoother).
    void readDelayed(ParamSmoother& delay, float* out) noexcept;
    void readDelayed(unsigned delay, float* out) noexcept {
        // A copy into the line's own block repeats what it has just written.
        const unsigned d = std::min(delay, maxDelay_);
        if (out == currentBlock() && d > 0 && d < static_cast<unsigned>(blockSize_))
            readDelayedSampleBySample(delay, out);
        else
            forSegments(delay, out, [](float* o, const float* s, unsigned n) { vops::copy(o, s, n); });
    }
    // out += gain x the delayed block; gain 0 adds nothing.
    void addDelayedScaled(unsigned delay, float gain, float* out) noexcept {
        if (gain == 0.0f) return;
        if (aliasesShort(delay, out))
            addDelayedScaledSampleBySample(delay, gain, out);
        else
            forSegments(delay, out, [gain](float* o, const float* s, unsigned n) { vops::addScaled(o, s, gain, n); });
    }
    void addDelayed(ParamSmoother& delay, float gain, float* out) noexcept {
        if (delay.isSteady())
            addDelayedScaled(clampDelay(delay.current()), gain, out);
        else
            addDelayedGliding(delay, gain, out);
    }
    void addDelayedSmoothed(ParamSmoother& delay, ParamSmoother& gain, float* out) noexcept;
    // out += gains[k] x the block at delays[k] for every k, the sums that
    // addDelayedScaled tap after tap gives, in passes over up to eight taps
    // at once (split where a tap's block wraps); gains of 0 add nothing. An
    // out in the line's own current block goes tap after tap.
    void addDelayedScaledTaps(const unsigned* delays, const float* gains, size_t count, float* out) noexcept;
    // out = this line's block at `delay` + gain x the other line's block at
    // `otherDelay`: the sum readDelayed then other.addDelayedScaled give, in
    // one pass. out must not lie in either line's delayed block; gain 0
    // only copies.
    void readDelayedPlusScaled(unsigned delay, const DelayBuffer& other, unsigned otherDelay, float gain,
                               float* out) noexcept;
    // out[n] *= the line's sample at the delay.
    void multiplyByDelayed(ParamSmoother& delay, float* out) noexcept;
    void multiplyByDelayed(unsigned delay, float* out) noexcept;

    // The block `delay` samples back (the delay held at the limit), read in
    // place: the samples before the line's end and, when the block wraps,
    // the rest from the line's start. Valid until the next write.
    struct DelayedSpan {
        const float* head = nullptr;
        const float* wrapped = nullptr;
        unsigned headLength = 0;  // the block size when it does not wrap

        bool contiguous(int blockSize) const noexcept { return headLength >= static_cast<unsigned>(blockSize); }
        const float* at(unsigned n) const noexcept { return n < headLength ? head + n : wrapped + (n - headLength); }
        // Samples readable in one run from sample n.
        unsigned runFrom(unsigned n) const noexcept { return n < headLength ? headLength - n : ~0u; }
    };
    DelayedSpan delayedSpan(unsigned delay) const noexcept {
        const unsigned start = sourceStart(std::min(delay, maxDelay_));
        const float* base = storage_.data();
        return {base + start, base, std::min(static_cast<unsigned>(blockSize_), capacity_ - start)};
    }
    // Splits a block of `block` samples where any of the spans wraps and
    // calls op(n, length) for each piece, in order (at most one more piece
    // per span).
    template <class Op, class... Spans>
    static void forEachPiece(unsigned block, Op op, const Spans&... spans) noexcept {
        if (((spans.headLength >= block) && ...)) {  // the common case: no span wraps
            op(0u, block);
            return;
        }
        for (unsigned n = 0; n < block;) {
            unsigned length = block - n;
            ((length = std::min(length, spans.runFrom(n))), ...);
            op(n, length);
            n += length;
        }
    }

    // Silence in the whole line; the write position returns to 0.
    void reset() noexcept;

    float* currentBlock() noexcept { return storage_.data() + writePos_; }
    const float* currentBlock() const noexcept { return storage_.data() + writePos_; }
    int blockSize() const noexcept { return blockSize_; }
    unsigned maxDelay() const noexcept { return maxDelay_; }
    unsigned capacity() const noexcept { return capacity_; }
    // The sample `delay` positions before sample n of the current block.
    float sampleAt(int n, unsigned delay) const noexcept;

private:
    // The delay rounded to the nearest whole sample, halves away from 0;
    // negative and NaN read the current block.
    unsigned clampDelay(float delay) const noexcept {
        if (!(delay > 0.0f)) return 0;
        if (delay >= static_cast<float>(maxDelay_)) return maxDelay_;
        // The fraction is exact: the whole part lies within a factor 2 of
        // the delay (or is 0).
        const auto whole = static_cast<unsigned>(delay);
        return delay - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole;
    }
    // Where the block `delay` samples back starts; a delay within the line
    // (every caller's, at most maxDelay_) needs no division.
    unsigned sourceStart(unsigned delay) const noexcept {
        const unsigned at = writePos_ + capacity_ - delay;
        if (delay > capacity_) return at % capacity_;
        return at >= capacity_ ? at - capacity_ : at;
    }
    void addDelayedGliding(ParamSmoother& delay, float gain, float* out) noexcept;
    void readDelayedSampleBySample(unsigned delay, float* out) const noexcept;
    void addDelayedScaledSampleBySample(unsigned delay, float gain, float* out) const noexcept;
    // The delayed block as at most two contiguous pieces, in sample order.
    template <class Op>
    void forSegments(unsigned delay, float* out, Op op) const noexcept {
        const DelayedSpan s = delayedSpan(delay);
        const unsigned block = static_cast<unsigned>(blockSize_);
        op(out, s.head, s.headLength);
        if (s.headLength < block) op(out + s.headLength, s.wrapped, block - s.headLength);
    }
    template <class Op> void forEachInterpolated(ParamSmoother& delay, float* out, Op op) const noexcept;
    // A source closer than four samples to an output inside the line itself
    // must be read sample by sample.
    bool aliasesShort(unsigned delay, const float* out) const noexcept {
        return out == currentBlock() && delay > 0 && std::min(delay, maxDelay_) < 4;
    }

    SimdVector storage_;
    int blockSize_ = 0;
    unsigned maxDelay_ = 0;
    unsigned capacity_ = 0;   // a whole number of blocks, at least eight
    unsigned writePos_ = 0;   // start of the current block
};

}  // namespace qndl
