// SPDX-License-Identifier: GPL-3.0-or-later
// Sample decoding: reads one recorded sample (FLAC or raw 16-bit words)
// from its location into a float buffer and resamples it to the engine
// rate.
//
// Units: rates in Hz; decoded samples in -1..1.
//
// Threads: model-update
// The sample manager calls it under its mutex; it allocates and reads
// streams, so never on the audio thread.
//
// Failure: everything a file can cause gives null and a reason text; the
// caller replaces the sample by silence.
#pragma once

#include "synth/samples/sample_set.h"

#include <memory>
#include <string>

namespace qndl {

class PQResampler;

// Most sample values (channels x frames) a location may describe.
inline constexpr int64_t kMaxSampleValues = int64_t{1} << 26;
inline constexpr int32_t kMaxSampleChannels = 8;

// The location's data at the engine rate, or null with the reason.
std::unique_ptr<SampleBuffer> loadSampleBuffer(const SampleLocation& location, float engineRate, PQResampler& resampler,
                                               std::string& reason);

// A silent buffer of 384 zero samples at the rate, with the channel count.
std::unique_ptr<SampleBuffer> makeSilentSampleBuffer(float rate, int channels);

// Rounds a sample count up to the buffer padding (a multiple of 384).
unsigned paddedSampleCount(int64_t samples);

}  // namespace qndl
