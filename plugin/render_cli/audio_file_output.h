// SPDX-License-Identifier: GPL-3.0-or-later
// AudioFileOutput: an audio file written as JUCE's WAV writer writes it (16
// or 24 bit, or 32-bit float; the samples packed by our own faster packer,
// plugin/render_cli/wav_bytes.h) or through JUCE's FLAC writer (16 or 24
// bit). The samples go to a
// hidden temporary file in the output's folder, which replaces the output
// only once it is complete; until then an existing output is untouched, and
// on any failure (or when the object goes away uncommitted) the temporary
// file is removed, so no partial output is ever left. Samples are gathered
// in a buffer reserved at open and handed to the writer a few thousand
// frames at a time (the writer allocates its conversion scratch per call).
//
// Units: samples as floats in -1..1 (integer formats clip outside it).
//
// Threads: message (the renderer runs, writes and reports on its main thread)
//
// Failure: open, write and commit return false with an error text naming
// the output file and the reason.
//
//   AudioFileOutput out;
//   if (!out.open(path, AudioFileKind::kWav, SampleFormat::kInt24, 44100.0, layout, error)) ...
//   out.write(channels, numSamples, error); ...; out.commit(error);
#pragma once

#include "plugin/render_cli/render_options.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qndl {

class AudioFileOutput {
public:
    AudioFileOutput();
    ~AudioFileOutput();
    AudioFileOutput(const AudioFileOutput&) = delete;
    AudioFileOutput& operator=(const AudioFileOutput&) = delete;

    // The layout gives the channel count (and, for WAV, the speaker mask).
    [[nodiscard]] bool open(const std::string& path, AudioFileKind kind, SampleFormat format, double sampleRate,
                            const juce::AudioChannelSet& layout, std::string& error);
    // Appends `numSamples` samples of each of the layout's channels (a
    // failure of the file may show at a later write or at commit).
    [[nodiscard]] bool write(const float* const* channels, int numSamples, std::string& error);
    // Finishes the file and moves it to the output's name.
    [[nodiscard]] bool commit(std::string& error);
    // Drops the temporary file; the output stays as it was.
    void abandon();

    // The temporary file while one is open (empty otherwise).
    std::string temporaryPath() const;

private:
    std::string failure(const std::string& reason) const;
    // Hands the gathered frames to the writer, or packs and writes them.
    [[nodiscard]] bool flushPending(std::string& error);
    // Writes the final WAV header over the placeholder, and the pad byte.
    [[nodiscard]] bool finishWav(std::string& error);

    std::string path_;
    std::unique_ptr<juce::TemporaryFile> temp_;
    std::unique_ptr<juce::FileOutputStream> stream_;
    std::unique_ptr<juce::AudioFormatWriter> writer_;
    juce::AudioBuffer<float> pending_;
    int pendingFrames_ = 0;
    // WAV only (no writer then): the header JUCE writes for an empty file,
    // the packed samples of one flush and the counts of what was written.
    bool wav_ = false;
    SampleFormat format_ = SampleFormat::kInt24;
    double sampleRate_ = 0.0;
    juce::AudioChannelSet layout_;
    std::vector<char> header_;
    std::vector<char> packed_;
    uint64_t frames_ = 0;
    uint64_t dataBytes_ = 0;
};

}  // namespace qndl
