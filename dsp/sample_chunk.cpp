// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/sample_chunk.h"

#include "bas/notices.h"
#include "dsp/param_smoother.h"
#include "dsp/vector_ops.h"

#include <cmath>

namespace qndl {
namespace {

// Holds and processes a block of audio whose channels lie one after another at a fixed stride.
// Resizing or wrapping caller memory fixes the stride and channel capacity; after that the channel
// count can vary within the capacity without moving samples. Gains, sums and measurements run
// channel by channel over the real frames, leaving out the padding at the end of each stride.
constexpr const char* kAssertSource = "dsp/schnk";

// Rounds up to a multiple of four: 5 frames take 8 floats, 8 stay 8.
int strideFor(int frames) { return (frames + 3) & ~3; }
}  // namespace

SampleChunk::SampleChunk(int channels, int frames) { resize(channels, frames); }

SampleChunk::SampleChunk(unsigned channels, unsigned frames, float* storage)
    : channels_(static_cast<int>(channels)), channelCapacity_(static_cast<int>(channels)),
      frames_(static_cast<int>(frames)), stride_(strideFor(static_cast<int>(frames))),
      storage_(storage, channels * static_cast<unsigned>(strideFor(static_cast<int>(frames)))) {}

void SampleChunk::resize(int channels, int frames) {
    QNDL_ASSERT(channels >= 0 && frames >= 0);
    channels_ = channelCapacity_ = channels;
    frames_ = frames;
    stride_ = strideFor(frames);
    storage_.allocate(static_cast<unsigned>(channels) * static_cast<unsigned>(stride_));
}

void SampleChunk::setChannelCount(int n, bool zeroAdded) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 80, n >= 0 && n <= channelCapacity_);
    // Must run before channels_ changes, as the old count locates the first added channel. Going
    // from 2 to 4 channels with stride 8 clears 16 floats; without zeroing, added channels show
    // whatever the storage held.
    if (zeroAdded && n > channels_)
        vops::clear(channel(channels_), static_cast<size_t>(n - channels_) * stride_);
    channels_ = n;
}

// Covers the padding as well, but not spare channels between the current count and the capacity.
void SampleChunk::clear() noexcept { vops::clear(data(), static_cast<size_t>(channels_) * stride_); }

void SampleChunk::clearChannel(int c) noexcept {
    QNDL_ASSERT(c >= 0 && c < channels_);
    vops::clear(channel(c), frames_);
}

void SampleChunk::copyChannel(int c, const SampleChunk& source, int sourceChannel) noexcept {
    QNDL_ASSERT(c >= 0 && c < channels_ && sourceChannel >= 0 &&
                                     sourceChannel < source.channels_ && source.frames_ == frames_);
    vops::copy(channel(c), source.channel(sourceChannel), frames_);
}

bool SampleChunk::canSwapStorage(const SampleChunk& other) const noexcept {
    // Only the storage is exchanged, so each chunk's counts and stride must also describe the
    // other's memory. Views are refused.
    return isOwning() && other.isOwning() && channels_ == other.channels_ &&
           channelCapacity_ == other.channelCapacity_ && frames_ == other.frames_ && stride_ == other.stride_ &&
           storage_.size() == other.storage_.size();
}

void SampleChunk::swapStorage(SampleChunk& other) noexcept {
    QNDL_ASSERT(canSwapStorage(other));
    // Channel pointers taken before the swap no longer belong to the same chunk.
    storage_.swap(other.storage_);
}

void SampleChunk::checkSource(const SampleChunk& source) const noexcept {
    // A mono source fits any channel count here, and the callers then read its channel 0 for each
    // destination channel.
    QNDL_SPEC_ASSERT(kAssertSource, 23, 
                (source.channels_ == channels_ || source.channels_ == 1) &&
                    source.frames_ == frames_);
}

void SampleChunk::addScaled(const SampleChunk& source, float gain) noexcept {
    checkSource(source);
    for (int c = 0; c < channels_; ++c)
        vops::addScaled(channel(c), source.channel(source.channels_ == 1 ? 0 : c), gain, frames_);
}

void SampleChunk::addScaledPerChannel(const SampleChunk& source, const std::vector<float>& gains) noexcept {
    checkSource(source);
    QNDL_ASSERT(gains.size() == static_cast<size_t>(channels_));
    for (int c = 0; c < channels_; ++c)
        if (gains[c] != 0.0f)
            vops::addScaled(channel(c), source.channel(source.channels_ == 1 ? 0 : c), gains[c],
                            frames_);
}

void SampleChunk::scaleChannels(const std::vector<float>& gains) noexcept {
    QNDL_ASSERT(gains.size() == static_cast<size_t>(channels_));
    for (int c = 0; c < channels_; ++c) vops::scale(channel(c), gains[c], frames_);
}

void SampleChunk::applyGain(ParamSmoother& gain) noexcept {
    if (gain.isSteady()) {
        const float g = gain.current();
        if (g != 1.0f)
            for (int c = 0; c < channels_; ++c) vops::scale(channel(c), g, frames_);
        return;
    }
    // Frames form the outer loop so that the smoother advances once per frame and all channels
    // share its value. If the glide ends inside the block, the remaining frames get the target.
    for (int f = 0; f < frames_; ++f) {
        const float g = gain.next();
        for (int c = 0; c < channels_; ++c) channel(c)[f] *= g;
    }
}

bool SampleChunk::isBoundedBy(float bound) const noexcept {
    for (int c = 0; c < channels_; ++c)
        if (!(vops::maxAbs(channel(c), frames_) <= bound)) return false;
    return true;
}

double SampleChunk::sumOfSquares() const noexcept {
    double sum = 0.0;
    for (int c = 0; c < channels_; ++c) sum += vops::sumOfSquares(channel(c), frames_);
    return sum;
}

}  // namespace qndl
