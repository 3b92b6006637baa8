// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/multi_tap_delay.h"

#include "bas/notices.h"
#include "dsp/sample_chunk.h"
#include "dsp/vector_ops.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Renders a set of taps, each at its own delay, from a group of delay lines, block by block. Setup
// stores each tap's line and delay in whole samples, then sizes every line for the longest delay
// read from it. Within a block, input is summed into the lines' current blocks and reading the
// taps ends the block. blockOpen_ ties the calls together: the first write, add or read advances
// all lines at once, and later ones find the block already open. Chunks must have the frame count
// given at setup.
constexpr const char* kAssertSource = "dsp/machmulti";

// Seconds to whole samples, rounded up; float noise of a thousandth of a
// sample does not count as a further sample.
float delaySamples(float seconds, float rate) {
    // At 48000 Hz, 0.1f seconds gives about 4800.00007 samples; without the subtraction this would
    // round up to 4801 instead of 4800.
    const double v = std::ceil(static_cast<double>(seconds) * rate - 1e-3);
    // Written as a negated test so that NaN also becomes 0, along with zero and negative delays;
    // later conversions to unsigned rely on this.
    if (!(v > 0.0)) return 0.0f;
    return static_cast<float>(std::min(v, static_cast<double>(MultiTapDelay::kDelayLimit - 1)));
}

}  // namespace

void MultiTapDelay::setTaps(int blockSize, const std::vector<float>& delays, float rate, bool glide) {
    setTapsOnBuffers(blockSize, std::vector<int>(delays.size(), 0), delays, rate, glide);
}

void MultiTapDelay::setTapsOnBuffers(int blockSize, const std::vector<int>& bufferIndex,
                                     const std::vector<float>& delays, float rate, bool glide) {
    QNDL_ASSERT(bufferIndex.size() == delays.size());
    QNDL_ASSERT(blockSize > 0);
    unsigned buffers = 0;
    for (int b : bufferIndex) {
        QNDL_ASSERT(b >= 0);
        // The highest index sets the number of lines, so indices 0 and 2 create three, the middle
        // one without a tap.
        buffers = std::max(buffers, static_cast<unsigned>(b) + 1);
    }
    const size_t oldCount = taps_.size();
    taps_.resize(delays.size());
    for (size_t t = 0; t < taps_.size(); ++t) {
        Tap& tap = taps_[t];
        const float target = delaySamples(delays[t], rate);
        // A glide makes sense only within one line, so a new tap or one moved to another line
        // jumps. This must be read before the next statement overwrites the tap's old line.
        const bool keep = t < oldCount && tap.buffer == static_cast<unsigned>(bufferIndex[t]);
        tap.buffer = static_cast<unsigned>(bufferIndex[t]);
        if (keep && glide && blockSize == blockSize_)
            tap.delay.setTargetLinear(target, kGlideSamples);
        else
            tap.delay.setValue(target);
    }
    std::vector<unsigned> longest(buffers, 0);
    for (const Tap& tap : taps_) {
        // A gliding tap reads anywhere between its current and target delay, so the larger one
        // sets the line's length: going from 100 to 40 samples asks for 101.
        const float reach = std::max(tap.delay.current(), tap.delay.target());
        longest[tap.buffer] = std::max(longest[tap.buffer], static_cast<unsigned>(std::ceil(reach)) + 1);
    }
    steadyLongest_ = -1.0f;
    buffers_.resize(buffers);
    for (unsigned b = 0; b < buffers; ++b) buffers_[b].setDelayRange(blockSize, longest[b]);
    // A block opened at the old size cannot be continued. blockSize_ is stored last because this
    // test and the glide decision above compare against the old value.
    if (blockSize != blockSize_) blockOpen_ = false;
    blockSize_ = blockSize;
}

void MultiTapDelay::openBlock(bool zero) noexcept {
    if (blockOpen_) return;
    for (DelayBuffer& buffer : buffers_) buffer.nextWriteBlock(zero);
    blockOpen_ = true;
}

void MultiTapDelay::mix(const SampleChunk& chunk, float gain, bool replace) noexcept {
    if (buffers_.empty()) return;
    QNDL_ASSERT(chunk.frames() == blockSize_);
    QNDL_ASSERT(
                chunk.channels() == 1 || chunk.channels() >= static_cast<int>(buffers_.size()));
    // Every buffer is written below, so opening the block needs no zeroing:
    // the first add of a block writes what zeroing and adding would.
    const bool opening = !blockOpen_;
    // The flag was sampled first because this call sets it; read afterwards, the first add would
    // wrongly sum onto a block that was not zeroed.
    openBlock(false);
    for (size_t b = 0; b < buffers_.size(); ++b) {
        const float* src = chunk.channel(chunk.channels() == 1 ? 0 : static_cast<int>(b));
        float* block = buffers_[b].currentBlock();
        // Replacing ignores the gain and drops what was put into this block earlier, so a write
        // has to come before the adds it is combined with.
        if (replace)
            vops::copy(block, src, blockSize_);
        else if (opening)
            vops::scaledOntoZero(block, src, gain, blockSize_);
        else
            vops::addScaled(block, src, gain, blockSize_);
    }
}

void MultiTapDelay::addSumScaled(const SampleChunk& a, const SampleChunk& b, float gainB) noexcept {
    if (buffers_.empty()) return;
    for (const SampleChunk* chunk : {&a, &b}) {
        QNDL_ASSERT(chunk->frames() == blockSize_);
        QNDL_ASSERT(chunk->channels() == 1 || chunk->channels() >= static_cast<int>(buffers_.size()));
    }
    // Zeroing is needed here because the loop only adds; on a block already open the sums land on
    // top of its content.
    openBlock(true);
    for (size_t i = 0; i < buffers_.size(); ++i) {
        const int c = static_cast<int>(i);
        vops::addSumScaled(buffers_[i].currentBlock(), a.channel(a.channels() == 1 ? 0 : c),
                           b.channel(b.channels() == 1 ? 0 : c), gainB, blockSize_);
    }
}

void MultiTapDelay::write(const SampleChunk& chunk) noexcept { mix(chunk, 1.0f, true); }
void MultiTapDelay::add(const SampleChunk& chunk) noexcept { mix(chunk, 1.0f, false); }
void MultiTapDelay::addScaled(const SampleChunk& chunk, float gain) noexcept { mix(chunk, gain, false); }

void MultiTapDelay::readTaps(SampleChunk& out, bool add, const float* gains, unsigned gainCount,
                             unsigned gainStride) noexcept {
    if (gains) QNDL_SPEC_ASSERT(kAssertSource, 66, gainCount == taps_.size());
    if (taps_.empty()) {
        blockOpen_ = false;
        return;
    }
    QNDL_ASSERT(out.channels() >= static_cast<int>(taps_.size()));
    QNDL_ASSERT(out.frames() == blockSize_);
    openBlock(true);
    for (size_t t = 0; t < taps_.size(); ++t) {
        Tap& tap = taps_[t];
        // The stride counts floats between the gains of neighbouring taps: with stride 4, tap 2
        // uses gains[8].
        const float g = gains ? gains[t * gainStride] : 1.0f;
        float* dst = out.channel(static_cast<int>(t));
        DelayBuffer& line = buffers_[tap.buffer];
        if (add) {
            line.addDelayed(tap.delay, g, dst);
        } else {
            line.readDelayed(tap.delay, dst);
            if (g != 1.0f) vops::scale(dst, g, blockSize_);
        }
    }
    // A second read would open a further, silent block and move the lines on again, so read once
    // per block, after all input.
    blockOpen_ = false;
}

void MultiTapDelay::process(SampleChunk& chunk) noexcept {
    write(chunk);
    // The input is already in the lines, so its channels can be reused. Zeroing is skipped since
    // every tap overwrites its channel; the chunk's channel capacity must cover the tap count.
    chunk.setChannelCount(static_cast<int>(taps_.size()), false);
    readTaps(chunk, false);
}

void MultiTapDelay::reset() noexcept {
    for (DelayBuffer& buffer : buffers_) buffer.reset();
    for (Tap& tap : taps_) tap.delay.jumpToTarget();
    blockOpen_ = false;
    steadyLongest_ = -1.0f;
}

float MultiTapDelay::longestDelay() const noexcept {
    // Negative means not measured, because 0 is a valid result. During a glide nothing is cached
    // and the taps are scanned on each call.
    if (steadyLongest_ >= 0.0f) return steadyLongest_;
    float longest = 0.0f;
    bool steady = true;
    for (const Tap& tap : taps_) {
        longest = std::max({longest, tap.delay.current(), tap.delay.target()});
        steady = steady && tap.delay.isSteady();
    }
    // A steady tap keeps its delay until the taps are set again or reset.
    if (steady) steadyLongest_ = longest;
    return longest;
}

}  // namespace qndl
