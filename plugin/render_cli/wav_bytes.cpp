// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/wav_bytes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <emmintrin.h>

#include <algorithm>

#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

namespace qndl {
namespace {

// JUCE's float to 32-bit integer step of writeFromFloatArrays without its
// branches: x <= -1 gives the most negative value, x >= 1 the most
// positive, anything else (NaN too) round(2147483647 * x) as roundToInt
// makes it. Clamping to [-1, 1] first changes nothing in between; at -1 the
// product is one above the most negative value, hence the correction.
inline int32_t toInt32(float x) noexcept {
    const double sample = x;
    double clamped = sample < -1.0 ? -1.0 : sample;  // a NaN stays NaN
    clamped = clamped > 1.0 ? 1.0 : clamped;
    const int32_t rounded = juce::roundToInt(std::numeric_limits<int>::max() * clamped);
    return rounded - (sample <= -1.0 ? 1 : 0);
}

// toInt32 four samples at a time, as JUCE rounds in double precision. The
// clamp and the test for -1 are made on the floats (both bounds are exact
// in float, and widening keeps the order); maxps and minps hand back their
// second operand when it is a NaN, so a NaN goes through unclamped like the
// scalar form.
void toInt32s(const float* in, int n, int32_t* out) noexcept {
    const __m128 minusOne = _mm_set1_ps(-1.0f), one = _mm_set1_ps(1.0f);
    const __m128d scale = _mm_set1_pd(static_cast<double>(std::numeric_limits<int>::max()));
    const __m128d magic = _mm_set1_pd(6755399441055744.0);  // roundToInt's
    // The low 32 bits of each rounded double, lanes 0 and 1.
    auto round2 = [&](__m128 two) {
        const __m128d rounded = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(two), scale), magic);
        return _mm_shuffle_epi32(_mm_castpd_si128(rounded), _MM_SHUFFLE(3, 1, 2, 0));
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(in + i);
        const __m128 clamped = _mm_min_ps(one, _mm_max_ps(minusOne, x));
        const __m128i atMinusOne = _mm_castps_si128(_mm_cmple_ps(x, minusOne));  // -1 where x <= -1
        const __m128i rounded = _mm_unpacklo_epi64(round2(clamped), round2(_mm_movehl_ps(clamped, clamped)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi32(rounded, atMinusOne));
    }
    for (; i < n; ++i) out[i] = toInt32(in[i]);
}

// Frame by frame, each sample stored as four bytes of which the next
// sample overwrites the fourth: the output needs kWavPackSlack bytes more.
// Up to kMaxChannels channels are converted a chunk at a time first.
template <int Bytes>
void packIntegers(const float* const* channels, int numChannels, int numSamples, char* out) noexcept {
    constexpr int kShift = 32 - 8 * Bytes;
    auto put = [](char* p, int32_t sample) {
        const uint32_t v = juce::ByteOrder::swapIfBigEndian(static_cast<uint32_t>(sample) >> kShift);
        std::memcpy(p, &v, 4);
    };
    char* p = out;
    constexpr int kChunk = 256, kMaxChannels = 8;
    if (numChannels > kMaxChannels) {
        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < numChannels; ++c, p += Bytes) put(p, toInt32(channels[c][i]));
        return;
    }
    int32_t scratch[kMaxChannels][kChunk];
    // The usual channel counts get their frame loop unrolled.
    auto frames = [&](auto fixedChannels, int n) {
        constexpr int kFixed = decltype(fixedChannels)::value;
        const int count = kFixed > 0 ? kFixed : numChannels;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < count; ++c, p += Bytes) put(p, scratch[c][i]);
    };
    for (int done = 0; done < numSamples; done += kChunk) {
        const int n = std::min(kChunk, numSamples - done);
        for (int c = 0; c < numChannels; ++c) toInt32s(channels[c] + done, n, scratch[c]);
        switch (numChannels) {
            case 1: frames(std::integral_constant<int, 1>{}, n); break;
            case 2: frames(std::integral_constant<int, 2>{}, n); break;
            case 5: frames(std::integral_constant<int, 5>{}, n); break;
            default: frames(std::integral_constant<int, 0>{}, n); break;
        }
    }
}

void packFloats(const float* const* channels, int numChannels, int numSamples, char* out) noexcept {
    static_assert(sizeof(float) == 4);
    char* p = out;
    for (int i = 0; i < numSamples; ++i) {
        for (int c = 0; c < numChannels; ++c, p += 4) {
            uint32_t bits;
            std::memcpy(&bits, channels[c] + i, 4);
            bits = juce::ByteOrder::swapIfBigEndian(bits);
            std::memcpy(p, &bits, 4);
        }
    }
}

// Keeps the bytes written below `keep` and only counts the others.
class HeaderCapture : public juce::OutputStream {
public:
    explicit HeaderCapture(std::vector<char>& head) : head_(head) {}
    void flush() override {}
    bool setPosition(juce::int64 position) override {
        position_ = static_cast<uint64_t>(position);
        return true;
    }
    juce::int64 getPosition() override { return static_cast<juce::int64>(position_); }
    bool write(const void* data, size_t size) override {
        if (position_ < keep_ && size > 0) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(size, keep_ - position_));
            if (head_.size() < position_ + n) head_.resize(position_ + n);
            std::memcpy(head_.data() + position_, data, n);
        }
        position_ += size;
        return true;
    }
    void keepBelow(uint64_t keep) { keep_ = keep; }

private:
    std::vector<char>& head_;
    uint64_t position_ = 0;
    uint64_t keep_ = ~uint64_t{0};
};

void putLittleEndian32(char* at, uint32_t value) noexcept {
    const uint32_t le = juce::ByteOrder::swapIfBigEndian(value);
    std::memcpy(at, &le, 4);
}

}  // namespace

size_t wavFrameBytes(SampleFormat format, int numChannels) {
    return static_cast<size_t>(numChannels) * static_cast<size_t>(bitsPerSample(format) / 8);
}

void packWavSamples(const float* const* channels, int numChannels, int numSamples, SampleFormat format,
                    char* out) noexcept {
    switch (format) {
        case SampleFormat::kInt16: packIntegers<2>(channels, numChannels, numSamples, out); break;
        case SampleFormat::kInt24: packIntegers<3>(channels, numChannels, numSamples, out); break;
        case SampleFormat::kFloat32: packFloats(channels, numChannels, numSamples, out); break;
    }
}

bool juceWavHeader(double sampleRate, const juce::AudioChannelSet& layout, SampleFormat format, uint64_t frames,
                   std::vector<char>& header) {
    header.clear();
    auto capture = std::make_unique<HeaderCapture>(header);
    HeaderCapture& sink = *capture;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(capture.get(), sampleRate, layout, bitsPerSample(format), {}, 0));
    if (writer == nullptr) return false;
    static_cast<void>(capture.release());  // the writer owns it now
    sink.keepBelow(header.size());         // the header is all it wrote so far
    constexpr int kChunk = 4096;
    const std::vector<int> silence(kChunk, 0);
    std::vector<const int*> channels(static_cast<size_t>(layout.size()) + 1, silence.data());
    channels.back() = nullptr;
    for (uint64_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<uint64_t>(kChunk, frames - done));
        if (!writer->write(channels.data(), n)) return false;
        done += static_cast<uint64_t>(n);
    }
    writer.reset();  // writes the final header over the first
    return true;
}

void patchWavSizes(char* header, size_t headerBytes, uint64_t dataBytes) noexcept {
    // JUCE counts a WAVEFORMATEX and a ds64 chunk whatever it wrote; its
    // padding chunk makes up the difference.
    uint64_t riff = 4 + 8 + 40 + 8 + dataBytes + (dataBytes & 1) + (8 + 28);
    riff += riff & 1;
    putLittleEndian32(header + 4, static_cast<uint32_t>(riff));
    putLittleEndian32(header + headerBytes - 4, static_cast<uint32_t>(dataBytes));
}

}  // namespace qndl
