// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/audio_file_output.h"

#include "tests/plugin/render_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

using test::ScratchDir;

// Long enough that the output's gathered frames reach the writer twice in
// the middle of a piece and once more at commit.
constexpr int kFrames = 20000;

// Two channels: a 0.9 sine and a ramp from -1 to 1.
struct TestSignal {
    // Kept whole for the length of the test, because the files are compared with it sample by
    // sample after reading back.
    std::vector<float> left, right;
    TestSignal() {
        for (int i = 0; i < kFrames; ++i) {
            left.push_back(0.9f * static_cast<float>(std::sin(0.05 * i)));
            // Dividing by kFrames - 1 makes the last sample exactly 1: i = 0 gives -1 and i =
            // 19999 gives -1 + 2. So both ends of full scale are written.
            right.push_back(-1.0f + 2.0f * static_cast<float>(i) / (kFrames - 1));
        }
    }
    // Serves two uses: the start of a piece when writing, and a single sample when comparing.
    const float* at(int c, int offset) const { return (c == 0 ? left : right).data() + offset; }
};

// Writes the signal in uneven pieces.
bool writeSignal(AudioFileOutput& out, const TestSignal& signal, std::string& error) {
    // 20000 frames in pieces of 700 make 28 full pieces (19600 frames) and a last one of 400, so
    // the end of the signal does not fall on a piece boundary.
    for (int done = 0; done < kFrames;) {
        const int n = std::min(kFrames - done, 700);
        // The pointers are advanced by the caller for each piece; write() is handed only the
        // piece, with no position in the signal.
        const float* channels[] = {signal.at(0, done), signal.at(1, done)};
        if (!out.write(channels, n, error)) {
            return false;
        }
        done += n;
    }
    return true;
}

// One file to write, with the header values and the largest sample error expected when it is read
// back.
struct FormatCase {
    const char* name;
    AudioFileKind kind;
    SampleFormat format;
    int bits;
    bool floatingPoint;
    // One step of the integer format, or zero where floats must come back bit for bit in value. A
    // full step is needed because 1.0 has no 16-bit code: the highest is 32767 / 32768, exactly
    // one step below.
    float tolerance;
};

TEST(AudioFileOutputTest, EveryFormatReadsBackAsWritten) {
    const FormatCase cases[] = {
        {"a.wav", AudioFileKind::kWav, SampleFormat::kInt16, 16, false, 1.0f / 32768},
        {"b.wav", AudioFileKind::kWav, SampleFormat::kInt24, 24, false, 1.0f / 8388608},
        {"c.wav", AudioFileKind::kWav, SampleFormat::kFloat32, 32, true, 0.0f},
        {"d.flac", AudioFileKind::kFlac, SampleFormat::kInt16, 16, false, 1.0f / 32768},
        {"e.flac", AudioFileKind::kFlac, SampleFormat::kInt24, 24, false, 1.0f / 8388608},
    };
    ScratchDir dir;
    const TestSignal signal;
    for (const FormatCase& c : cases) {
        // Adds the file name to each failure message inside the loop.
        SCOPED_TRACE(c.name);
        AudioFileOutput out;
        std::string error;
        ASSERT_TRUE(out.open(dir.file(c.name), c.kind, c.format, 48000.0, juce::AudioChannelSet::stereo(), error))
            << error;
        // Checked while the output is open: the frames go to a temporary file, and the final name
        // must not show up before commit().
        EXPECT_FALSE(juce::File(dir.file(c.name)).exists()) << "the output appears only when complete";
        ASSERT_TRUE(writeSignal(out, signal, error)) << error;
        ASSERT_TRUE(out.commit(error)) << error;
        const test::AudioFileContents back = test::readAudioFile(dir.file(c.name));
        // Stops here if the file could not be read, as the values below would mean nothing.
        ASSERT_TRUE(back.read);
        EXPECT_EQ(back.sampleRate, 48000.0);
        EXPECT_EQ(back.channels, 2);
        EXPECT_EQ(back.bitsPerSample, c.bits);
        EXPECT_EQ(back.floatingPoint, c.floatingPoint);
        // The length must match before the loop below may index up to kFrames.
        ASSERT_EQ(back.samples.getNumSamples(), kFrames);
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch) {
            for (int i = 0; i < kFrames; ++i) {
                // Keeps only the largest error over both channels, so a bad file gives one failure
                // and not thousands.
                worst = std::max(worst, std::fabs(back.samples.getSample(ch, i) - *signal.at(ch, i)));
            }
        }
        EXPECT_LE(worst, c.tolerance);
    }
    // The exact listing also shows that commit() left no temporary file behind.
    EXPECT_EQ(test::folderEntries(dir.path()),
              (std::vector<std::string>{"a.wav", "b.wav", "c.wav", "d.flac", "e.flac"}));
}

TEST(AudioFileOutputTest, AnUnfinishedFileLeavesNothingAndTheOldFileUntouched) {
    ScratchDir dir;
    // Three bytes that are no audio file, so any write to the old file would be noticed.
    test::writeFileBytes(dir.file("take.wav"), {'o', 'l', 'd'});
    const TestSignal signal;
    std::string error;
    {
        // The inner scope ends the output's life without a commit(), as happens when a render is
        // broken off.
        AudioFileOutput out;
        ASSERT_TRUE(out.open(dir.file("take.wav"), AudioFileKind::kWav, SampleFormat::kInt24, 44100.0,
                             juce::AudioChannelSet::stereo(), error));
        ASSERT_TRUE(writeSignal(out, signal, error));
        // Two entries are the old file and the temporary one. Having them in the same folder means
        // the finished file can take its place by a rename.
        EXPECT_EQ(test::folderEntries(dir.path()).size(), 2u) << "the temporary file sits beside the output";
    }  // gone without commit
    EXPECT_EQ(test::folderEntries(dir.path()), std::vector<std::string>{"take.wav"});
    EXPECT_EQ(test::readFileBytes(dir.file("take.wav")), (std::vector<unsigned char>{'o', 'l', 'd'}));

    // Same path again, this time committed: the old file is replaced, which also proves that the
    // abandoned attempt does not block a new one.
    AudioFileOutput out;
    ASSERT_TRUE(out.open(dir.file("take.wav"), AudioFileKind::kWav, SampleFormat::kInt24, 44100.0,
                         juce::AudioChannelSet::stereo(), error));
    ASSERT_TRUE(writeSignal(out, signal, error));
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(test::readAudioFile(dir.file("take.wav")).samples.getNumSamples(), kFrames);
    EXPECT_EQ(test::folderEntries(dir.path()), std::vector<std::string>{"take.wav"});
}

TEST(AudioFileOutputTest, OutputsThatCannotBeWrittenSayWhy) {
    ScratchDir dir;
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.file("no/such/folder/x.wav"), "its folder does not exist"},
        {dir.path(), "it is a folder"},
    };
    for (const auto& c : cases) {
        AudioFileOutput out;
        std::string error;
        // The refusal must come from open() already, before any audio has been rendered.
        EXPECT_FALSE(out.open(c.path, AudioFileKind::kWav, SampleFormat::kInt16, 44100.0,
                              juce::AudioChannelSet::stereo(), error));
        EXPECT_EQ(error, "cannot write \"" + c.path + "\": " + c.reason);
        // An empty path tells that no temporary file is in use after a refused open().
        EXPECT_EQ(out.temporaryPath(), "");
    }
    // Nothing was created on the way, not even the missing folders of the first path.
    EXPECT_TRUE(test::folderEntries(dir.path()).empty());
}

}  // namespace
}  // namespace qndl
