// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/sample_sources.h"

#include "bas/mem_ustream.h"

#include <FLAC/stream_encoder.h>

#include <cmath>

namespace qndl::test {

namespace {

// libFLAC calls this for every piece of the stream it produces, headers as well as audio; `data`
// is the client pointer that encodeFlac passes at init, its output vector.
FLAC__StreamEncoderWriteStatus writeToVector(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                             uint32_t, uint32_t, void* data) {
    auto& out = *static_cast<std::vector<unsigned char>*>(data);
    out.insert(out.end(), buffer, buffer + bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

}  // namespace

std::vector<unsigned char> encodeFlac(const std::vector<int16_t>& interleaved, int channels, int sampleRate) {
    std::vector<unsigned char> out;
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (encoder == nullptr) {
        return out;
    }
    // The encoder accepts settings only before it is initialised, so these calls stay ahead of
    // init. A channel count FLAC can't hold, such as 0, makes init fail, and the division by
    // channels below is then not reached.
    FLAC__stream_encoder_set_channels(encoder, static_cast<uint32_t>(channels));
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, static_cast<uint32_t>(sampleRate));
    FLAC__stream_encoder_set_compression_level(encoder, 5);
    // With no seek callback the encoder can't go back to its header at the end, so the total
    // length there stays unset. SampleLocation carries the frame count instead.
    bool ok = FLAC__stream_encoder_init_stream(encoder, writeToVector, nullptr, nullptr, nullptr, &out) ==
              FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    if (ok) {
        // libFLAC takes 32-bit input whatever the sample width, so each value is widened. A frame
        // is one sample per channel: 2400 values on 2 channels are 1200 frames, and values that
        // don't fill a last frame are dropped.
        std::vector<FLAC__int32> wide(interleaved.begin(), interleaved.end());
        const auto frames = static_cast<uint32_t>(interleaved.size() / static_cast<size_t>(channels));
        ok = FLAC__stream_encoder_process_interleaved(encoder, wide.data(), frames) != 0;
        // Finish stands on the left of && so that it runs even after a failed process call. It
        // writes the last block into `out`, so `out` is complete only after it.
        ok = FLAC__stream_encoder_finish(encoder) != 0 && ok;
    }
    FLAC__stream_encoder_delete(encoder);
    if (!ok) {
        // A failure midway leaves part of a stream behind; clearing it makes empty the one sign of
        // failure.
        out.clear();
    }
    return out;
}

std::vector<unsigned char> encodeRaw(const std::vector<int16_t>& interleaved) {
    std::vector<unsigned char> out;
    out.reserve(interleaved.size() * 2);
    for (int16_t s : interleaved) {
        // Going through unsigned keeps the shift free of the sign: -2 becomes 0xfffe and is stored
        // as fe, ff.
        const auto w = static_cast<uint16_t>(s);
        out.push_back(static_cast<unsigned char>(w & 0xff));
        out.push_back(static_cast<unsigned char>(w >> 8));
    }
    return out;
}

std::vector<int16_t> sineSamples(double frequency, double amplitude, int frames, int channels, int sampleRate) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int i = 0; i < frames; ++i) {
        // Amplitude 1 peaks at 32767, the largest 16-bit value, so amplitudes above 1 would not
        // fit. The phase starts at 0, so the first frame is silent.
        const double v = amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / sampleRate);
        for (int c = 0; c < channels; ++c) {
            out[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(std::lround(v));
        }
    }
    return out;
}

MemoryStreamProvider::MemoryStreamProvider(std::string name, std::vector<unsigned char> bytes)
    : UStreamProvider(std::move(name)), bytes_(std::move(bytes)) {}

std::unique_ptr<UStream> MemoryStreamProvider::openStream() const {
    ++opened_;
    return std::make_unique<MemUStream>(bytes_.data(), bytes_.size(), name());
}

bool MemoryStreamProvider::equals(const UStreamProvider* other) const {
    // Only type and name count, not the bytes, so providers with different contents need different
    // names.
    return other != nullptr && dynamic_cast<const MemoryStreamProvider*>(other) != nullptr && other->name() == name();
}

int32_t MemoryStreamProvider::append(const std::vector<unsigned char>& data) {
    // Taken before the insert, since the old size is where the new data starts.
    const auto offset = static_cast<int32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return offset;
}

SampleLocation appendSample(MemoryStreamProvider& provider, const std::vector<int16_t>& interleaved, int channels,
                            int sampleRate, bool flac) {
    const std::vector<unsigned char> data =
        flac ? encodeFlac(interleaved, channels, sampleRate) : encodeRaw(interleaved);
    SampleLocation loc;
    // The location keeps a pointer to the provider, which must therefore outlive it.
    loc.provider = &provider;
    loc.offset = provider.append(data);
    loc.compressed = flac;
    // The byte count is the encoded size, while `frames` below comes from the unencoded input and
    // so is the same for FLAC and raw.
    loc.byteCount = static_cast<int32_t>(data.size());
    loc.channels = channels;
    loc.frames = static_cast<int32_t>(interleaved.size() / static_cast<size_t>(channels));
    loc.sampleRate = sampleRate;
    return loc;
}

}  // namespace qndl::test
