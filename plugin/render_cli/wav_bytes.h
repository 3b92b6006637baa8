// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a WAV file as JUCE's WAV writer makes them, for a writer of
// our own that packs the samples faster: float channels packed into
// interleaved little-endian frames exactly as writeFromFloatArrays packs
// them, the header JUCE writes (taken from JUCE itself), and the two size
// fields that header's RIFF form has. A file written either way is the same.
//
// Units: samples as floats, nominally -1..1. Integer formats take
// round(2147483647 * x) in double precision, half to even, with x <= -1
// giving the most negative 32-bit value and x >= 1 the most positive, then
// keep the top 16 or 24 bits (a NaN goes through the same rounding, which
// gives 0 for the usual NaN). Float32 keeps the bits.
//
// Threads: message (the renderer runs, writes and reports on its main thread)
//
// Failure: juceWavHeader is false when JUCE's writer refuses the layout or
// the format; the rest cannot fail (the caller sizes the output).
//
//   juceWavHeader(44100.0, layout, SampleFormat::kInt24, 0, header);  // placeholder
//   packWavSamples(channelPointers, channels, frames, format, bytes.data());  // bytes + kWavPackSlack
//   patchWavSizes(header.data(), header.size(), dataBytes);  // once all data is written
#pragma once

#include "plugin/render_cli/render_options.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qndl {

// Bytes of one interleaved frame.
size_t wavFrameBytes(SampleFormat format, int numChannels);

// Bytes past the packed frames that packWavSamples may overwrite.
inline constexpr size_t kWavPackSlack = 4;

// Writes numSamples frames of numChannels channels to out, which has room
// for them and kWavPackSlack bytes more.
void packWavSamples(const float* const* channels, int numChannels, int numSamples, SampleFormat format,
                    char* out) noexcept;

// The header JUCE's WAV writer leaves for `frames` frames of samples (no
// metadata chunks), got from JUCE's writer fed with silence into a stream
// that keeps only the header: costs as much as writing the file through
// JUCE, so it serves the empty file and the rare 64-bit header.
[[nodiscard]] bool juceWavHeader(double sampleRate, const juce::AudioChannelSet& layout, SampleFormat format,
                                 uint64_t frames, std::vector<char>& header);

// Data sizes from which JUCE writes the 64-bit (RF64) header instead.
inline constexpr uint64_t kWavRf64DataBytes = 0x100000000ull;

// Sets the RIFF size (bytes 4..7) and the data chunk's size (the last four
// bytes) of a RIFF header as JUCE writes it for dataBytes of samples and no
// metadata chunks. dataBytes must be below kWavRf64DataBytes.
void patchWavSizes(char* header, size_t headerBytes, uint64_t dataBytes) noexcept;

}  // namespace qndl
