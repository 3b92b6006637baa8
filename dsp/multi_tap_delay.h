// SPDX-License-Identifier: GPL-3.0-or-later
// A set of delay lines with taps: each tap reads one line at its own delay,
// gliding to a new delay over 1024 samples when asked.
//
// Per block, the input is written (write) or mixed (add, addScaled) into
// the lines, then readTaps renders every tap into its own channel; the next
// write, add or read opens the next block, so a line that receives nothing
// in a block carries silence forward.
//
// Threads: message or model-update for setTaps and setTapsOnBuffers
// (allocate); audio (no lock, no allocation) for the rest.
#pragma once

#include "dsp/delay_buffer.h"
#include "dsp/param_smoother.h"

#include <vector>

namespace qndl {

class SampleChunk;

class MultiTapDelay {
public:
    static constexpr unsigned kGlideSamples = 1024;
    static constexpr unsigned kDelayLimit = 100000;  // delays are below this

    // Every tap on buffer 0; delays in seconds.
    void setTaps(int blockSize, const std::vector<float>& delays, float rate, bool glide);
    // Tap t on buffer bufferIndex[t]. Delays are rounded up to whole samples
    // and kept within 0 .. kDelayLimit - 1.
    void setTapsOnBuffers(int blockSize, const std::vector<int>& bufferIndex,
                          const std::vector<float>& delays, float rate, bool glide);

    // chunk is mono (written to every buffer) or has a channel per buffer
    // (channel b to buffer b; further channels are not used).
    void write(const SampleChunk& chunk) noexcept;
    void add(const SampleChunk& chunk) noexcept;
    void addScaled(const SampleChunk& chunk, float gain) noexcept;
    // add(a) then addScaled(b, gainB) in one pass, with the same sums.
    void addSumScaled(const SampleChunk& a, const SampleChunk& b, float gainB) noexcept;
    // Tap t into channel t of out, replacing or adding; with gains, tap t is
    // multiplied by gains[t x gainStride] (gainCount must equal the tap count).
    void readTaps(SampleChunk& out, bool add, const float* gains = nullptr,
                  unsigned gainCount = 0, unsigned gainStride = 1) noexcept;
    void readTaps(SampleChunk& out, bool add, const std::vector<float>& gains) noexcept {
        readTaps(out, add, gains.data(), static_cast<unsigned>(gains.size()), 1);
    }
    // Writes chunk, then replaces it with one channel per tap.
    void process(SampleChunk& chunk) noexcept;
    // Silence in every buffer; tap glides snap to their targets.
    void reset() noexcept;

    unsigned tapCount() const noexcept { return static_cast<unsigned>(taps_.size()); }
    unsigned bufferCount() const noexcept { return static_cast<unsigned>(buffers_.size()); }
    bool hasTaps() const noexcept { return !taps_.empty(); }
    const ParamSmoother& tapDelay(unsigned t) const noexcept { return taps_[t].delay; }
    // The longest current or target delay of any tap, in samples (0 without
    // taps); kept from the last call while every tap is steady.
    float longestDelay() const noexcept;
    int blockSize() const noexcept { return blockSize_; }

private:
    struct Tap {
        unsigned buffer = 0;
        ParamSmoother delay;
    };
    void openBlock(bool zero) noexcept;
    void mix(const SampleChunk& chunk, float gain, bool replace) noexcept;

    std::vector<DelayBuffer> buffers_;
    std::vector<Tap> taps_;
    int blockSize_ = 0;
    bool blockOpen_ = false;
    // longestDelay() while every tap is steady, < 0 until measured.
    mutable float steadyLongest_ = -1.0f;
};

}  // namespace qndl
