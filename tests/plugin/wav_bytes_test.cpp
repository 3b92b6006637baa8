// SPDX-License-Identifier: GPL-3.0-or-later
// Our WAV files against JUCE's writer, byte for byte.
#include "plugin/render_cli/audio_file_output.h"
#include "plugin/render_cli/wav_bytes.h"

#include "tests/support/test_support.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace qndl {
namespace {

using test::ScratchDir;

// One channel's samples: what the renderer can hand the writer and the
// edges of the conversion (full scale, beyond it, the rounding halves, -0,
// values below one step, NaN and infinities).
std::vector<float> edgeSamples(int channel, int frames) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // There are 21 values here. The 0.5 and 1.5 over 8388608 (2^23) are half steps of the 24-bit
    // scale: rounding halves to even gives 0 and 2, rounding them away from zero gives 1 and 2, so
    // the first tells the two apart. The nextafter values are the floats closest to full scale
    // from inside.
    const std::vector<float> edges = {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, -1.5f, 0.999999f, -0.999999f,
                                      1e-12f, -1e-12f, 1e-38f, 0.5f / 8388608.0f, 1.5f / 8388608.0f,
                                      -0.5f / 32768.0f, 0.5f / 2147483648.0f, nan, -nan, inf, -inf,
                                      std::nextafter(1.0f, 0.0f), std::nextafter(-1.0f, 0.0f)};
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        // The pattern repeats every 84 samples: 21 edges, then 63 of the sine. Adding the channel
        // shifts it, so channel 1 starts at -0 while channel 0 starts at 0, and swapped channels
        // would show in the bytes.
        const size_t e = static_cast<size_t>(i + channel) % (edges.size() * 4);
        // Odd channels swing to 1.2, so their sine also passes full scale; even ones stay within
        // 0.9.
        s[static_cast<size_t>(i)] = e < edges.size() ? edges[e]
                                                     : static_cast<float>(std::sin(0.01 * i + channel)) *
                                                           (channel % 2 == 0 ? 0.9f : 1.2f);
    }
    return s;
}

std::vector<char> fileBytes(const std::string& path) {
    juce::MemoryBlock block;
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(juce::File(path).loadFileAsData(block)) << path;
    const char* data = static_cast<const char*>(block.getData());
    return std::vector<char>(data, data + block.getSize());
}

// The file JUCE's own writer makes of the samples, all in one call.
void writeWithJuce(const std::string& path, const std::vector<std::vector<float>>& samples, SampleFormat format,
                   const juce::AudioChannelSet& layout) {
    juce::File file(path);
    // A JUCE output stream opens an existing file at its end, and each case reuses the same path,
    // so a file left in place would be appended to.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    ASSERT_TRUE(stream->openedOk());
    juce::WavAudioFormat wav;
    // The stream is only lent here: JUCE's writer owns it when creation succeeds, but the caller
    // keeps it when the result is null.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), 44100.0, layout, bitsPerSample(format), {}, 0));
    ASSERT_NE(writer, nullptr);
    // The writer now deletes the stream, so letting go of it here avoids a double delete. The
    // header gets its final sizes when the writer is destroyed on return, so the file may be read
    // only after that.
    static_cast<void>(stream.release());
    std::vector<const float*> channels;
    for (const auto& c : samples) channels.push_back(c.data());
    const int frames = samples.empty() ? 0 : static_cast<int>(samples[0].size());
    if (frames > 0) {
        ASSERT_TRUE(writer->writeFromFloatArrays(channels.data(), static_cast<int>(channels.size()), frames));
    }
}

// The same through our output, in uneven pieces.
void writeWithOurs(const std::string& path, const std::vector<std::vector<float>>& samples, SampleFormat format,
                   const juce::AudioChannelSet& layout) {
    AudioFileOutput out;
    std::string error;
    ASSERT_TRUE(out.open(path, AudioFileKind::kWav, format, 44100.0, layout, error)) << error;
    const int frames = samples.empty() ? 0 : static_cast<int>(samples[0].size());
    for (int done = 0; done < frames;) {
        // Pieces run from 1 to 3001 frames, the last cut to what is left: 1, 8, 64, 512, 1095,
        // 2758 and so on. With no frames the loop is skipped and the file is still committed.
        const int n = std::min(frames - done, 1 + (done * 7) % 3001);
        std::vector<const float*> channels;
        for (const auto& c : samples) channels.push_back(c.data() + done);
        ASSERT_TRUE(out.write(channels.data(), n, error)) << error;
        done += n;
    }
    ASSERT_TRUE(out.commit(error)) << error;
}

struct ByteCase {
    SampleFormat format;
    juce::AudioChannelSet layout;
    int frames;
};

TEST(WavBytes, FilesAreByteForByteJucesForEveryFormatLayoutAndLength) {
    // The mono case has 8191 frames of 3 bytes, 24573 in all, which is what makes its data odd.
    const ByteCase cases[] = {
        {SampleFormat::kInt24, juce::AudioChannelSet::stereo(), 20000},
        {SampleFormat::kInt16, juce::AudioChannelSet::stereo(), 20000},
        {SampleFormat::kFloat32, juce::AudioChannelSet::stereo(), 20000},
        {SampleFormat::kInt24, juce::AudioChannelSet::canonicalChannelSet(5), 9001},
        {SampleFormat::kInt16, juce::AudioChannelSet::discreteChannels(5), 8193},
        {SampleFormat::kFloat32, juce::AudioChannelSet::discreteChannels(2), 1},
        {SampleFormat::kInt24, juce::AudioChannelSet::mono(), 8191},  // odd data: the pad byte
        {SampleFormat::kInt24, juce::AudioChannelSet::stereo(), 0},
        {SampleFormat::kInt24, juce::AudioChannelSet::discreteChannels(3), 777},
        {SampleFormat::kInt16, juce::AudioChannelSet::discreteChannels(9), 300},  // past the chunked path
    };
    ScratchDir dir;
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << bitsPerSample(c.format) << " bits, " << c.layout.size() << " channels ("
                                        << c.layout.getDescription() << "), " << c.frames << " frames");
        std::vector<std::vector<float>> samples;
        // With 0 frames this still adds one empty vector per channel.
        for (int ch = 0; ch < c.layout.size(); ++ch) samples.push_back(edgeSamples(ch, c.frames));
        writeWithJuce(dir.file("juce.wav"), samples, c.format, c.layout);
        writeWithOurs(dir.file("ours.wav"), samples, c.format, c.layout);
        const std::vector<char> juce = fileBytes(dir.file("juce.wav")), ours = fileBytes(dir.file("ours.wav"));
        // Sizes must agree before going on, since the mismatch search below walks the second file
        // for the length of the first.
        ASSERT_EQ(ours.size(), juce.size());
        EXPECT_TRUE(ours == juce) << "first difference at byte "
                                  << (std::mismatch(ours.begin(), ours.end(), juce.begin()).first - ours.begin());
    }
}

// The header taken from JUCE fed with silence (the form the 64-bit header
// comes from) is the one the patched placeholder gives.
TEST(WavBytes, HeaderFromJuceMatchesThePatchedPlaceholder) {
    for (const SampleFormat format : {SampleFormat::kInt16, SampleFormat::kInt24, SampleFormat::kFloat32}) {
        for (const uint64_t frames : {uint64_t{0}, uint64_t{1}, uint64_t{4097}, uint64_t{100000}}) {
            SCOPED_TRACE(testing::Message() << bitsPerSample(format) << " bits, " << frames << " frames");
            const juce::AudioChannelSet layout = juce::AudioChannelSet::mono();
            std::vector<char> placeholder, fed;
            ASSERT_TRUE(juceWavHeader(44100.0, layout, format, 0, placeholder));
            ASSERT_TRUE(juceWavHeader(44100.0, layout, format, frames, fed));
            // Patching works in place and can't change the length, so both headers must already be
            // equally long. For 4097 frames of 24-bit mono the data size is 12291 bytes.
            patchWavSizes(placeholder.data(), placeholder.size(), frames * wavFrameBytes(format, 1));
            EXPECT_TRUE(placeholder == fed);
        }
    }
}

}  // namespace
}  // namespace qndl
