// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/stages/host_rate_resampler.h"

#include "bas/notices.h"
#include "dsp/filter_design.h"
#include "dsp/sample_chunk.h"

#include <algorithm>

namespace qndl {

namespace {
// Raises the rate by P with a polyphase low pass and then drops all but each Q-th sample.
// configure designs the filter and splits it into P phases; process feeds every input frame into
// its channel's ring, from which upsample makes P outputs. The rings link successive blocks, so
// configure must come first and clear is for a break in the signal.
inline constexpr const char* kAssertSource = "manager";
constexpr int kLengthFactor = 10;
constexpr double kKaiserBeta = 5.0;
}  // namespace

void HostRateResampler::configure(int hostPart, int enginePart, int channels, int blockSize) {
    // The last test forces a rebuild when a filter is missing for a real ratio or still there at
    // 1:1.
    if (hostPart != p_ || enginePart != q_ || channels != channels_ || coefficients_.empty() != (hostPart == 1)) {
        p_ = hostPart;
        q_ = enginePart;
        channels_ = channels;
        coefficients_.clear();
        taps_ = 0;
        if (p_ != 1) {
            QNDL_SPEC_ASSERT(kAssertSource, 124, q_ > 0 && q_ < p_);
            std::vector<double> h;
            designKaiserLowpass(kLengthFactor, p_, h, kKaiserBeta);
            // Rounded up to a multiple of P, so every phase gets equally many taps: 61 values at P
            // = 3 become 63, or 21 per phase.
            const size_t padded = (h.size() + static_cast<size_t>(p_) - 1) / static_cast<size_t>(p_) * p_;
            h.resize(padded, 0.0);
            taps_ = static_cast<int>(padded / static_cast<size_t>(p_));
            coefficients_.resize(padded);
            for (int l = 0; l < p_; ++l)
                for (int k = 0; k < taps_; ++k)
                    coefficients_[static_cast<size_t>(l * taps_ + k)] = static_cast<float>(h[static_cast<size_t>(k * p_ + l)]);
        }
        histories_.assign(static_cast<size_t>(std::max(channels_, 0)), std::vector<float>(2u * taps_, 0.0f));
        positions_.assign(histories_.size(), 0);
    }
    // Sized on each call, as the block size may change alone; with Q = 1 upsample writes straight
    // into the output.
    intermediate_.assign(q_ != 1 && p_ != 1 ? static_cast<size_t>(p_) * blockSize : 0u, 0.0f);
}

void HostRateResampler::clear() noexcept {
    for (std::vector<float>& h : histories_) std::fill(h.begin(), h.end(), 0.0f);
    std::fill(positions_.begin(), positions_.end(), 0);
}

// 10 P samples at the P-fold rate, divided by Q: 15 host frames at 3:2.
double HostRateResampler::latency() const noexcept {
    return p_ == 1 ? 0.0 : static_cast<double>(kLengthFactor * p_) / q_;
}

void HostRateResampler::upsample(const float* history, float* out) const noexcept {
    const int t = taps_;
    for (int l = 0; l < p_; ++l) {
        const float* h = coefficients_.data() + static_cast<size_t>(l) * t;
        float sum = 0.0f;
        for (int k = 0; k < t; ++k) sum += history[k] * h[k];
        out[l] = sum;
    }
}

void HostRateResampler::process(const SampleChunk& in, SampleChunk& out) noexcept {
    if (p_ == 1) return;
    const int frames = in.frames();
    QNDL_SPEC_ASSERT(kAssertSource, 132, q_ * out.frames() == p_ * frames);
    QNDL_ASSERT(in.channels() == channels_ && out.channels() == channels_);
    if (q_ != 1) QNDL_SPEC_ASSERT(kAssertSource, 138, intermediate_.size() >= static_cast<size_t>(p_ * frames));
    const int t = taps_;
    for (int c = 0; c < channels_; ++c) {
        float* ring = histories_[static_cast<size_t>(c)].data();
        int& position = positions_[static_cast<size_t>(c)];
        const float* x = in.channel(c);
        float* upsampled = q_ == 1 ? out.channel(c) : intermediate_.data();
        for (int n = 0; n < frames; ++n) {
            // The newest sample at the write position, older ones after it;
            // the doubled ring keeps the T samples contiguous.
            ring[position] = ring[position + t] = x[n];
            upsample(ring + position, upsampled + static_cast<size_t>(n) * p_);
            position = position == 0 ? t - 1 : position - 1;
        }
        if (q_ != 1) {
            float* y = out.channel(c);
            // Starting at 0 in each block keeps the spacing, since the frame check makes P x
            // frames a multiple of Q: at 3:2, 4 inputs give 12 values, of which 0, 2 .. 10 stay.
            for (int m = 0; m < out.frames(); ++m) y[m] = upsampled[static_cast<size_t>(m) * q_];
        }
    }
}

}  // namespace qndl
