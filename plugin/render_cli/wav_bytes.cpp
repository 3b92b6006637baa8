// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/wav_bytes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

#include <cstring>
#include <limits>
#include <memory>

namespace qndl {
namespace {

// JUCE's float to 32-bit integer step of writeFromFloatArrays.
inline int32_t toInt32(float x) noexcept {
    const double sample = x;
    if (sample <= -1.0) return std::numeric_limits<int>::min();
    if (sample >= 1.0) return std::numeric_limits<int>::max();
    return juce::roundToInt(std::numeric_limits<int>::max() * sample);
}

template <int Bytes>
void packIntegers(const float* const* channels, int numChannels, int numSamples, char* out) noexcept {
    const size_t stride = static_cast<size_t>(numChannels) * Bytes;
    for (int c = 0; c < numChannels; ++c) {
        const float* in = channels[c];
        unsigned char* p = reinterpret_cast<unsigned char*>(out) + static_cast<size_t>(c) * Bytes;
        for (int i = 0; i < numSamples; ++i, p += stride) {
            const auto v = static_cast<uint32_t>(toInt32(in[i]));
            if constexpr (Bytes == 2) {
                p[0] = static_cast<unsigned char>(v >> 16);
                p[1] = static_cast<unsigned char>(v >> 24);
            } else {
                p[0] = static_cast<unsigned char>(v >> 8);
                p[1] = static_cast<unsigned char>(v >> 16);
                p[2] = static_cast<unsigned char>(v >> 24);
            }
        }
    }
}

void packFloats(const float* const* channels, int numChannels, int numSamples, char* out) noexcept {
    static_assert(sizeof(float) == 4);
    const size_t stride = static_cast<size_t>(numChannels) * 4;
    for (int c = 0; c < numChannels; ++c) {
        const float* in = channels[c];
        char* p = out + static_cast<size_t>(c) * 4;
        for (int i = 0; i < numSamples; ++i, p += stride) {
            uint32_t bits;
            std::memcpy(&bits, in + i, 4);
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
        if (position_ < keep_) {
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
