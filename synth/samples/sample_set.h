// SPDX-License-Identifier: GPL-3.0-or-later
// Sample types shared by the instrument-data store and the sample manager:
// where a recorded sample lies (`UStreamProvider`, `SampleLocation`), which
// samples a parameter set needs (`SampleReference`, `SampleSet`) and a
// decoded sample (`SampleBuffer`).
//
// Units: sample rates in Hz; a location's rate is a whole number of Hz in
// 10001..199999, a buffer's rate the engine rate it was resampled to.
// Buffer samples are floats in -1..1, channels interleaved frame by frame.
//
// Threads: model-update; audio (no lock, no allocation)
// Sets are filled, acquired and released on the model-update thread; the
// audio thread reads findBuffer and the buffers of the acquired set.
//
// Kinds of sample: 0 per-note recordings addressed by index; 1, 2 and 3 the
// fixed samples of an instrument (index 0): 1 the shared recording, 2 and 3
// the two pedal noises.
#pragma once

#include "dsp/simd_vector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qndl {

class UStream;

// Opens fresh byte streams over one source (a file, a resource entry), so
// that samples can be read from it long after the source was scanned.
class UStreamProvider {
public:
    explicit UStreamProvider(std::string name) : name_(std::move(name)) {}
    virtual ~UStreamProvider();
    UStreamProvider(const UStreamProvider&) = delete;
    UStreamProvider& operator=(const UStreamProvider&) = delete;

    // A new stream positioned at the start, or null when the source cannot
    // be opened.
    virtual std::unique_ptr<UStream> openStream() const = 0;
    // Both providers read the same source.
    virtual bool equals(const UStreamProvider* other) const = 0;

    // The path text of the source.
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// Raw samples are signed 16-bit two's-complement words, little-endian.
// FLAC samples are decoded as 16-bit signed integers.
struct SampleLocation {
    static constexpr int32_t kMinSampleRate = 10001;
    static constexpr int32_t kMaxSampleRate = 199999;

    const UStreamProvider* provider = nullptr;  // owned by the instrument-data store
    int32_t offset = 0;                         // byte position of the data in the provider's stream
    bool compressed = false;                    // FLAC stream; otherwise raw 16-bit words
    int32_t byteCount = 0;                      // length of the encoded data, bytes
    int32_t channels = 0;                       // interleaved channels
    int32_t frames = 0;                         // sample frames
    int32_t sampleRate = 0;                     // Hz

    // Same provider (by identity), offset, format, length, shape and rate.
    bool operator==(const SampleLocation& other) const;
    bool operator!=(const SampleLocation& other) const { return !(*this == other); }
};

// A decoded sample at the engine rate. The storage is padded with zeros to
// a multiple of kPaddingSamples; `frames` counts the frames that hold sound.
struct SampleBuffer {
    static constexpr unsigned kPaddingSamples = 384;

    float sampleRate = 0.0f;
    SimdVector samples;
    int channels = 0;
    int frames = 0;

    // Bytes of allocated sample storage.
    size_t byteSize() const noexcept { return static_cast<size_t>(samples.capacityGroups()) * 4u * sizeof(float); }
};

struct SampleReference {
    int32_t kind = 0;
    int32_t index = 0;
    SampleLocation location;
    // Set by SampleManager::acquireSampleSet, cleared by releaseSampleSet.
    SampleBuffer* buffer = nullptr;
};

struct SampleSet {
    float engineRate = 0.0f;
    std::vector<SampleReference> references;

    // The buffer of the first reference with that kind and index, or null.
    SampleBuffer* findBuffer(int kind, int index) const noexcept;
    // The rates, the reference counts or any reference's kind, index or
    // location differ (buffers are not compared).
    bool differsFrom(const SampleSet& other) const;
};

}  // namespace qndl
