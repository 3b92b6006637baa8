// SPDX-License-Identifier: GPL-3.0-or-later
// A block of channels x frames of floats in one 16-byte-aligned storage,
// channel after channel. Each channel takes the frame count rounded up to a
// multiple of four (the stride), so every channel starts aligned: sample
// (c, f) lives at c x stride + f.
//
// Threads: message or model-update for the owning constructor and resize
// (allocate); audio (no lock, no allocation) for the rest.
#pragma once

#include "dsp/simd_vector.h"

#include <vector>

namespace qndl {

class ParamSmoother;

class SampleChunk {
public:
    SampleChunk() = default;
    // Owning and zeroed.
    SampleChunk(int channels, int frames);
    // A view over caller memory of channels x stride floats, 16-byte aligned.
    SampleChunk(unsigned channels, unsigned frames, float* storage);

    // Rebuilds an owning chunk (zeroed); the channel capacity becomes channels.
    void resize(int channels, int frames);
    // Changes the channel count within the capacity; added channels are
    // zeroed on request.
    void setChannelCount(int n, bool zeroAdded = true) noexcept;

    int channels() const noexcept { return channels_; }
    int channelCapacity() const noexcept { return channelCapacity_; }
    int frames() const noexcept { return frames_; }
    int stride() const noexcept { return stride_; }
    float* data() noexcept { return storage_.data(); }
    const float* data() const noexcept { return storage_.data(); }
    float* channel(int c) noexcept { return storage_.data() + static_cast<size_t>(c) * stride_; }
    const float* channel(int c) const noexcept { return storage_.data() + static_cast<size_t>(c) * stride_; }
    float& at(int c, int f) noexcept { return channel(c)[f]; }
    float at(int c, int f) const noexcept { return channel(c)[f]; }
    bool isOwning() const noexcept { return storage_.isOwning(); }
    // Makes the storage's pages present and writable (see populatePages).
    void populate(PopulateMode mode) const noexcept { storage_.populate(mode); }

    void clear() noexcept;
    void clearChannel(int c) noexcept;
    // Channel c of this chunk becomes channel sourceChannel of source.
    void copyChannel(int c, const SampleChunk& source, int sourceChannel) noexcept;
    // Whether swapStorage can exchange this chunk's samples with other's.
    bool canSwapStorage(const SampleChunk& other) const noexcept;
    // The two chunks exchange their samples by exchanging their storage (no
    // copy, no allocation); both owning and of one shape.
    void swapStorage(SampleChunk& other) noexcept;
    // this += gain x source; source has the same channel count, or one
    // channel that is added to every channel. Frames must match.
    void addScaled(const SampleChunk& source, float gain) noexcept;
    // The same with one gain per channel of this chunk.
    void addScaledPerChannel(const SampleChunk& source, const std::vector<float>& gains) noexcept;
    // Channel c times gains[c].
    void scaleChannels(const std::vector<float>& gains) noexcept;
    // All channels times the smoother's value: one factor when it is steady,
    // one value per frame (advancing it) while it glides.
    void applyGain(ParamSmoother& gain) noexcept;
    bool isBoundedBy(float bound) const noexcept;
    double sumOfSquares() const noexcept;

private:
    void checkSource(const SampleChunk& source) const noexcept;

    int channels_ = 0;
    int channelCapacity_ = 0;
    int frames_ = 0;
    int stride_ = 0;
    SimdVector storage_;
};

}  // namespace qndl
