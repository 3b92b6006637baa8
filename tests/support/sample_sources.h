// SPDX-License-Identifier: GPL-3.0-or-later
// Test samples: FLAC and raw encodings of 16-bit sounds made in memory, and
// a stream provider over bytes in memory.
#pragma once

#include "synth/samples/sample_set.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qndl::test {

// Encodes interleaved signed 16-bit samples as a FLAC stream with libFLAC's
// encoder (empty on failure).
std::vector<unsigned char> encodeFlac(const std::vector<int16_t>& interleaved, int channels, int sampleRate);

// Little-endian signed 16-bit words.
std::vector<unsigned char> encodeRaw(const std::vector<int16_t>& interleaved);

// A sine of the frequency at amplitude (0..1 of full scale) as 16-bit
// samples, the same on every channel.
std::vector<int16_t> sineSamples(double frequency, double amplitude, int frames, int channels, int sampleRate);

// Opens memory streams over its bytes; equal to providers with the same name.
class MemoryStreamProvider : public UStreamProvider {
public:
    MemoryStreamProvider(std::string name, std::vector<unsigned char> bytes);
    std::unique_ptr<UStream> openStream() const override;
    bool equals(const UStreamProvider* other) const override;

    // Appends data and returns the offset it starts at.
    int32_t append(const std::vector<unsigned char>& data);
    std::vector<unsigned char>& bytes() { return bytes_; }
    int opened() const { return opened_; }

private:
    std::vector<unsigned char> bytes_;
    mutable int opened_ = 0;
};

// A location of a FLAC (or raw) sample appended to the provider.
SampleLocation appendSample(MemoryStreamProvider& provider, const std::vector<int16_t>& interleaved, int channels,
                            int sampleRate, bool flac);

}  // namespace qndl::test
