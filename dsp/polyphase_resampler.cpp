// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/polyphase_resampler.h"

#include "bas/notices.h"
#include "dsp/filter_design.h"
#include "dsp/vector_ops.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {

// Resamples interleaved frames by a ratio p / q with a filter split into p phases. Setting the
// ratio finds p and q and fills a table with one row of coefficients per phase. Input frames are
// pushed one at a time into a ring per channel, and each output is computed as soon as its newest
// input has arrived. Whole-buffer and streamed conversion share this push and emit cycle and its
// counters, so a whole-buffer call discards a stream in progress. With taps_ at 0 both simply
// copy.
constexpr double kKaiserBeta = 5.0;

// Best rational approximation with both terms at most limit (continued
// fractions); false when none is close.
bool rationalApproximation(double x, int limit, int& p, int& q) {
    // p1 / q1 is the newest convergent and p0 / q0 the one before. For 48000 / 44100 the
    // convergents are 1/1, 12/11, 37/34 and 160/147.
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double r = x;
    for (int i = 0; i < 64; ++i) {
        const double a = std::floor(r);
        // Stops before the conversion and products below could overflow.
        if (a > 1e9) break;
        const long long ai = static_cast<long long>(a);
        const long long p2 = ai * p1 + p0, q2 = ai * q1 + q0;
        if (p2 > limit || q2 > limit) break;
        p0 = p1; q0 = q1; p1 = p2; q1 = q2;
        if (std::fabs(static_cast<double>(p1) / q1 - x) <= 1e-12 * x) break;
        const double frac = r - a;
        if (frac < 1e-12) break;
        r = 1.0 / frac;
    }
    // q1 is 0 when the first term is already above the limit, as for a ratio of 3000; p1 is 0 for
    // ratios too small, such as 1/5000.
    if (q1 == 0 || p1 == 0) return false;
    p = static_cast<int>(p1);
    q = static_cast<int>(q1);
    return std::fabs(static_cast<double>(p) / q - x) <= 1e-4 * x;
}

}  // namespace

PQResampler::PQResampler() { setChannelCount(1); }

uint64_t PQResampler::outputFrames(uint64_t inFrames, int p, int q) noexcept {
    // Rounds up: 100 frames at 160 / 147 make 108.8, hence 109.
    return (inFrames * static_cast<uint64_t>(p) + static_cast<uint64_t>(q) - 1) / static_cast<uint64_t>(q);
}

bool PQResampler::setRatio(double ratio, int lengthFactor) {
    QNDL_ASSERT(lengthFactor >= 1 && lengthFactor <= 1000);
    int p = 1, q = 1;
    const bool ok = std::isfinite(ratio) && ratio > 0.0 && rationalApproximation(ratio, kMaxFactor, p, q);
    if (!ok) p = q = 1;
    // The design depends on p, q and the length factor alone: a sample set
    // of one rate asks for the same one for every sample.
    if (p == p_ && q == q_ && lengthFactor == designedLength_) {
        setChannelCount(channels_ > 0 ? channels_ : 1);
        return ok;
    }
    p_ = p;
    q_ = q;
    // Starts out as 0, which is no valid length factor, so the first call cannot be mistaken for a
    // repeat.
    designedLength_ = lengthFactor;
    if (p == 1 && q == 1) {
        taps_ = 0;
        offset_ = 0;
        table_.resize(0);
    } else {
        const int factor = std::max(p, q);
        std::vector<double> h;
        designKaiserLowpass(lengthFactor, factor, h, kKaiserBeta);
        // The design has unit gain per phase at p = factor; a lower p
        // (downsampling) keeps p / factor of it.
        const double gain = static_cast<double>(p) / factor;
        // The middle of the filter is its delay. With 3201 coefficients and p = 160 the offset is
        // 1600, and the 21 taps per phase are padded to 24 for the four-wide loads.
        offset_ = (h.size() - 1) / 2;
        const unsigned perPhase = static_cast<unsigned>((h.size() + p - 1) / p);
        taps_ = (perPhase + 3u) & ~3u;
        table_.resize(static_cast<unsigned>(p) * taps_);
        table_.clear();
        for (int phase = 0; phase < p; ++phase)
            for (unsigned j = 0; j < taps_; ++j) {
                // Coefficients are stored in reverse, so the newest sample, at the last j, meets
                // h[phase]. Indices past the end of h are padding and keep the zeros from the
                // clear above.
                const size_t index = phase + static_cast<size_t>(taps_ - 1 - j) * p;
                if (index < h.size())
                    table_[phase * taps_ + j] = static_cast<float>(h[index] * gain);
            }
    }
    setChannelCount(channels_ > 0 ? channels_ : 1);
    return ok;
}

void PQResampler::setChannelCount(int channels) {
    QNDL_ASSERT(channels >= 1 && channels <= 1024);
    channels_ = channels;
    // Depends on taps_, so a new design must be in place before this runs.
    history_.resize(static_cast<unsigned>(channels) * 2u * taps_);
    silence_.resize(static_cast<unsigned>(channels));
    silence_.clear();
    resetStream();
}

void PQResampler::resetStream() noexcept {
    history_.clear();
    ringPos_ = 0;
    received_ = 0;
    produced_ = 0;
    // Output m lies at m q + offset in the p-times upsampled stream.
    const uint64_t p = static_cast<uint64_t>(p_);
    // An offset of 1600 with p = 160 gives 11: the first output waits for the eleventh input
    // frame, at phase 0.
    needed_ = offset_ / p + 1;
    phase_ = static_cast<unsigned>(offset_ % p);
    stepFrames_ = static_cast<unsigned>(q_ / p_);
    stepPhase_ = static_cast<unsigned>(q_ % p_);
}

unsigned PQResampler::maxOutputFrames(unsigned inFrames) const noexcept {
    return static_cast<unsigned>(outputFrames(inFrames, p_, q_) + 1);
}

void PQResampler::pushFrame(const float* frame) noexcept {
    const unsigned ring = taps_;
    for (int c = 0; c < channels_; ++c) {
        float* hist = history_.data() + static_cast<size_t>(c) * 2u * ring;
        // Each sample is stored twice, a ring length apart, so the last taps_ samples can be read
        // in one run without wrapping.
        hist[ringPos_] = hist[ringPos_ + ring] = frame[c];
    }
    ringPos_ = ringPos_ + 1 == ring ? 0 : ringPos_ + 1;
    ++received_;
}

// Equality is enough because ready outputs are drained after each push, so needed_ does not fall
// behind received_. In upsampling several outputs may share one input.
bool PQResampler::outputReady() const noexcept { return needed_ == received_; }

// One output frame from the history (the newest input is the frame that
// output needs last).
void PQResampler::emit(float* out) noexcept {
    // Rows are a multiple of four floats long, which keeps the table loads aligned. The history
    // starts at any ring position and needs unaligned loads.
    const float* g = table_.data() + static_cast<size_t>(phase_) * taps_;
    for (int c = 0; c < channels_; ++c) {
        // After a push ringPos_ marks the oldest sample, matching the order of the coefficients.
        const float* x = history_.data() + static_cast<size_t>(c) * 2u * taps_ + ringPos_;
        // Two accumulators halve the chain of dependent additions.
        __m128 even = _mm_setzero_ps(), odd = _mm_setzero_ps();
        unsigned j = 0;
        for (; j + 8 <= taps_; j += 8) {
            even = _mm_add_ps(even, _mm_mul_ps(_mm_load_ps(g + j), _mm_loadu_ps(x + j)));
            odd = _mm_add_ps(odd, _mm_mul_ps(_mm_load_ps(g + j + 4), _mm_loadu_ps(x + j + 4)));
        }
        // One group of four remains when taps_ is an odd multiple of four.
        if (j < taps_) even = _mm_add_ps(even, _mm_mul_ps(_mm_load_ps(g + j), _mm_loadu_ps(x + j)));
        __m128 sum = _mm_add_ps(even, odd);
        sum = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
        sum = _mm_add_ss(sum, _mm_shuffle_ps(sum, sum, _MM_SHUFFLE(1, 1, 1, 1)));
        out[c] = _mm_cvtss_f32(sum);
    }
    ++produced_;
    needed_ += stepFrames_;
    phase_ += stepPhase_;
    // Both terms are below p, so one subtraction suffices: with p = 160 and q = 147 the phase goes
    // 0, 147, then 294 - 160 = 134 with one more input frame needed.
    if (phase_ >= static_cast<unsigned>(p_)) {
        phase_ -= static_cast<unsigned>(p_);
        ++needed_;
    }
}

unsigned PQResampler::processStream(const float* in, unsigned inFrames, float* out, unsigned outCapacity) noexcept {
    const unsigned channels = static_cast<unsigned>(channels_);
    if (taps_ == 0) {  // 1:1
        QNDL_ASSERT(inFrames <= outCapacity);
        vops::copy(out, in, static_cast<size_t>(inFrames) * channels);
        received_ += inFrames;
        produced_ += inFrames;
        return inFrames;
    }
    unsigned written = 0;
    for (unsigned f = 0; f < inFrames; ++f) {
        pushFrame(in + static_cast<size_t>(f) * channels);
        // Every output whose newest input has now arrived.
        while (outputReady()) {
            QNDL_ASSERT(written < outCapacity);
            emit(out + static_cast<size_t>(written) * channels);
            ++written;
        }
    }
    return written;
}

void PQResampler::process(const SimdVector& in, SimdVector& out, int channels) {
    QNDL_ASSERT(&in != &out);
    if (channels != channels_) setChannelCount(channels);
    resetStream();
    const unsigned ch = static_cast<unsigned>(channels);
    const uint64_t inFrames = in.size() / ch;
    const uint64_t total = outputFrames(inFrames, p_, q_);
    QNDL_ASSERT(total * ch < (1ull << 32));
    out.resize(static_cast<unsigned>(total * ch));
    if (taps_ == 0) {
        vops::copy(out.data(), in.data(), static_cast<size_t>(total) * ch);
        return;
    }
    // The input, then silence until the last output frame is out.
    uint64_t written = 0;
    while (written < total) {
        // received_ counts the silent frames too, so once the input is used up the silence
        // supplies the later samples that the last outputs still need.
        pushFrame(received_ < inFrames ? in.data() + received_ * ch : silence_.data());
        while (written < total && outputReady()) emit(out.data() + written++ * ch);
    }
}

}  // namespace qndl
