// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delay_buffer.h"

#include "bas/notices.h"
#include "dsp/param_smoother.h"
#include "dsp/sample_chunk.h"
#include "dsp/vector_ops.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {
// Resizes the circular line and reads it back block by block, as copies, scaled sums, products and
// interpolated glides. A write first advances the shared write position by one block, and the
// reads then count back from that block, so within a cycle the write comes before the reads. Reads
// at whole delays run as vector pieces split where the line wraps. Gliding delays, and short
// delays whose output is the line's own current block, go sample by sample through sampleAt.
constexpr size_t kMinBlocks = 8;
}  // namespace

// With blocks of 64 and a limit of 1000 the line takes (1000 + 127) / 64 = 17 blocks, 1088
// samples, enough for the 1064 that the oldest delayed block needs. A limit of 100 gives 3 blocks,
// which the minimum raises to 8.
void DelayBuffer::setDelayRange(int blockSize, unsigned maxDelay) {
    const int block = blockSize == -1 ? blockSize_ : blockSize;
    QNDL_ASSERT(block > 0);
    QNDL_ASSERT(maxDelay < (1u << 28));
    const size_t b = static_cast<size_t>(block);
    // At least kMinBlocks blocks: a delayed block that is not block aligned
    // wraps once per trip round the line, and each wrap is read in two
    // pieces, so short lines get room for a few trips' worth.
    const unsigned needed = static_cast<unsigned>(std::max((maxDelay + b + b - 1) / b, kMinBlocks) * b);
    // The capacity stays as it is here, so a later rise of the limit that still fits also costs
    // nothing.
    if (block == blockSize_ && needed <= capacity_) {
        maxDelay_ = maxDelay;
        return;
    }
    SimdVector fresh(needed);
    if (block == blockSize_ && capacity_ != 0) {
        // Keep the history: the newest sample (end of the current block)
        // lands at the end of the new line, which becomes its current block.
        const float* old = storage_.data();
        // The write position is a multiple of the block size below the capacity, so the block's
        // last sample lies inside the line without wrapping.
        const unsigned newest = writePos_ + static_cast<unsigned>(block) - 1;
        // Same block size means the new line is longer than the old, so the target index cannot
        // drop below 0. Adding capacity_ before subtracting k keeps the unsigned source index from
        // underflowing.
        for (unsigned k = 0; k < capacity_; ++k)
            fresh[needed - 1 - k] = old[(newest + capacity_ - k) % capacity_];
        writePos_ = needed - static_cast<unsigned>(block);
    } else {
        writePos_ = 0;
    }
    storage_.swap(fresh);
    blockSize_ = block;
    capacity_ = needed;
    maxDelay_ = maxDelay;
}

float* DelayBuffer::writeBlock(const float* samples) noexcept {
    // No zeroing is asked for, since the copy overwrites the whole block.
    float* block = nextWriteBlock(false);
    vops::copy(block, samples, blockSize_);
    return block;
}

float* DelayBuffer::writeChannel(const SampleChunk& chunk, int c) noexcept {
    QNDL_ASSERT(chunk.frames() == blockSize_);
    QNDL_ASSERT(c >= 0 && c < chunk.channels());
    return writeBlock(chunk.channel(c));
}

void DelayBuffer::reset() noexcept {
    storage_.clear();
    writePos_ = 0;
}

float DelayBuffer::sampleAt(int n, unsigned delay) const noexcept {
    const unsigned d = std::min(delay, maxDelay_);
    // The start lies inside the line, but start + n may pass its end: with 512 samples, a start of
    // 502 and n = 12 the read comes from sample 2.
    return storage_[(sourceStart(d) + static_cast<unsigned>(n)) % capacity_];
}

void DelayBuffer::readDelayedSampleBySample(unsigned delay, float* out) const noexcept {
    // The order matters when out is the current block: at a delay of 3, out[3] reads the out[0]
    // stored three steps before.
    for (int n = 0; n < blockSize_; ++n) out[n] = sampleAt(n, delay);
}

void DelayBuffer::addDelayedScaledSampleBySample(unsigned delay, float gain, float* out) const noexcept {
    for (int n = 0; n < blockSize_; ++n) out[n] += gain * sampleAt(n, delay);
}

void DelayBuffer::addDelayedScaledTaps(const unsigned* delays, const float* gains, size_t count,
                                       float* out) noexcept {
    if (out == currentBlock()) {
        // Taps may read what the earlier ones add: tap after tap.
        for (size_t k = 0; k < count; ++k) addDelayedScaled(delays[k], gains[k], out);
        return;
    }
    constexpr size_t kPass = 8;
    DelayedSpan spans[kPass];
    const float* sources[kPass];
    float liveGains[kPass];
    const unsigned block = static_cast<unsigned>(blockSize_);
    // The inner loop advances k, and taps with gain 0 take no slot, so a pass ends with eight live
    // taps or at the end of the list.
    for (size_t k = 0; k < count;) {
        size_t live = 0;
        for (; k < count && live < kPass; ++k) {
            if (gains[k] == 0.0f) continue;
            spans[live] = delayedSpan(delays[k]);
            liveGains[live] = gains[k];
            ++live;
        }
        for (unsigned n = 0; n < block && live != 0;) {
            // The piece ends at the nearest wrap. In a block of 64 with heads of 20 and 50 samples
            // the pieces are 20, 30 and 14 long; a span past its wrap no longer limits the length.
            unsigned length = block - n;
            for (size_t t = 0; t < live; ++t) {
                length = std::min(length, spans[t].runFrom(n));
                sources[t] = spans[t].at(n);
            }
            vops::addScaledSources(out + n, sources, liveGains, live, length);
            n += length;
        }
    }
}

void DelayBuffer::readDelayedPlusScaled(unsigned delay, const DelayBuffer& other, unsigned otherDelay, float gain,
                                        float* out) noexcept {
    if (gain == 0.0f) {
        readDelayed(delay, out);
        return;
    }
    // One loop over this line's block size reads both spans, so the other line's span must cover
    // the same length.
    QNDL_ASSERT(other.blockSize_ == blockSize_);
    const DelayedSpan a = delayedSpan(delay), b = other.delayedSpan(otherDelay);
    forEachPiece(
        static_cast<unsigned>(blockSize_),
        [&](unsigned n, unsigned length) { vops::scaledSum(out + n, a.at(n), b.at(n), gain, length); }, a, b);
}

// Per-sample delays from a gliding smoother, linearly interpolated between
// the two neighbouring whole delays; op(out sample, value, n) consumes them.
template <class Op>
void DelayBuffer::forEachInterpolated(ParamSmoother& delay, float* out, Op op) const noexcept {
    const float limit = static_cast<float>(maxDelay_);
    for (int n = 0; n < blockSize_; ++n) {
        float d = delay.next();
        // The comparison is false for NaN too, so NaN and negative delays read the current block.
        d = d > 0.0f ? std::min(d, limit) : 0.0f;
        const unsigned whole = static_cast<unsigned>(d);
        const float frac = d - static_cast<float>(whole);
        const float a = sampleAt(n, whole);
        // A delay of 10.25 gives 0.75 times the sample 10 back plus 0.25 times the one 11 back. A
        // whole delay skips the second read, so the limit itself needs no older neighbour.
        const float b = frac != 0.0f ? sampleAt(n, whole + 1) : a;
        op(out[n], a + frac * (b - a), n);
    }
}

void DelayBuffer::readDelayed(ParamSmoother& delay, float* out) noexcept {
    // The steady path rounds to a whole delay and leaves the smoother where it is.
    if (delay.isSteady()) {
        readDelayed(clampDelay(delay.current()), out);
        return;
    }
    forEachInterpolated(delay, out, [](float& o, float v, int) { o = v; });
}

void DelayBuffer::addDelayedGliding(ParamSmoother& delay, float gain, float* out) noexcept {
    // A gain of 0 is not skipped here, so the delay smoother still advances by a full block.
    forEachInterpolated(delay, out, [gain](float& o, float v, int) { o += gain * v; });
}

void DelayBuffer::addDelayedSmoothed(ParamSmoother& delay, ParamSmoother& gain, float* out) noexcept {
    if (gain.isSteady()) {
        addDelayed(delay, gain.current(), out);
        return;
    }
    // Only the gain glides: the delay is rounded once, and the gain moves one step per sample.
    if (delay.isSteady()) {
        const unsigned d = clampDelay(delay.current());
        for (int n = 0; n < blockSize_; ++n) out[n] += gain.next() * sampleAt(n, d);
        return;
    }
    forEachInterpolated(delay, out, [&gain](float& o, float v, int) { o += gain.next() * v; });
}

void DelayBuffer::multiplyByDelayed(unsigned delay, float* out) noexcept {
    // The product feeds back into later reads here, so each one must be stored before the next
    // sample is read.
    if (aliasesShort(delay, out)) {
        for (int n = 0; n < blockSize_; ++n) out[n] *= sampleAt(n, delay);
        return;
    }
    forSegments(delay, out, [](float* o, const float* s, unsigned n) { vops::multiply(o, s, n); });
}

void DelayBuffer::multiplyByDelayed(ParamSmoother& delay, float* out) noexcept {
    if (delay.isSteady()) {
        multiplyByDelayed(clampDelay(delay.current()), out);
        return;
    }
    forEachInterpolated(delay, out, [](float& o, float v, int) { o *= v; });
}

}  // namespace qndl
