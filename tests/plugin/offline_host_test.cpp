// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/offline_host.h"

#include "plugin/render_cli/tail_rule.h"
#include "tests/plugin/render_fixture.h"
#include "tests/plugin/test_synth.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qndl {
namespace {

using test::TestSynth;

// Keeps every written sample, channel by channel.
struct MemoryWriter {
    // Left empty, it gets five channels at the first block. A stereo test must size it to 2
    // beforehand, as renderLeft does.
    std::vector<std::vector<float>> channels;
    RenderBlockWriter writer() {
        // The lambda holds a pointer to this object, so the writer must stay in place until the
        // render has ended.
        return [this](const float* const* data, int n, std::string&) {
            channels.resize(channels.empty() ? 5 : channels.size());
            for (size_t c = 0; c < channels.size(); ++c) {
                // A null pointer ends the channel list: that channel and those after it get
                // nothing from this block.
                if (data[c] == nullptr) {
                    break;
                }
                // Blocks are joined end to end, so the stored samples can be compared whatever the
                // block size was.
                channels[c].insert(channels[c].end(), data[c], data[c] + n);
            }
            return true;
        };
    }
};

class OfflineHostTest : public testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so no test renders from an empty
    // event list.
    void SetUp() override {
        test::writeTwoNoteFile(dir_.file("two.mid"));
        std::string error;
        ASSERT_TRUE(readMidiFileEvents(dir_.file("two.mid"), events_, error)) << error;
    }

    // Renders the two-note file through `synth` in stereo.
    std::vector<float> renderLeft(TestSynth& synth, const OfflineHostSettings& settings, OfflineRenderResult& result) {
        juce::AudioChannelSet layout;
        std::string error;
        // EXPECT instead of ASSERT, because ASSERT returns without a value and this method must
        // return the samples.
        EXPECT_TRUE(setOutputLayout(synth, 2, layout, error)) << error;
        MemoryWriter memory;
        memory.channels.resize(2);
        EXPECT_TRUE(renderOffline(synth, events_, settings, memory.writer(), {}, result, error)) << error;
        // The result counts samples per channel, not the sum over both channels.
        EXPECT_EQ(static_cast<int64_t>(memory.channels[0].size()), result.samples);
        return memory.channels[0];
    }

    test::ScratchDir dir_;
    MidiFileEvents events_;
};

TEST_F(OfflineHostTest, DrivesTheProcessorAsAHostAndPlacesEveryEventOnItsSample) {
    // Half a second is 22050 samples at 44100 Hz, so the six events lie at 0, 0.5, 1, 1.5, 2 and
    // 2.5 s.
    const std::vector<int64_t> expectedSamples = {0, 22050, 44100, 66150, 88200, 110250};
    std::vector<float> reference;
    // Block sizes that do not divide 22050 put events inside a block. With 4096 the second event
    // falls in the sixth block, at offset 22050 - 5 * 4096 = 1570.
    for (int block : {1, 100, 256, 4096}) {
        SCOPED_TRACE("block " + std::to_string(block));
        TestSynth synth;
        OfflineRenderResult result;
        const std::vector<float> left = renderLeft(synth, {44100.0, block, 8.0}, result);
        EXPECT_TRUE(synth.record.nonRealtimeAtPrepare);
        EXPECT_EQ(synth.record.sampleRate, 44100.0);
        EXPECT_EQ(synth.record.blockSize, block);
        EXPECT_EQ(synth.record.maxBlockSeen, block);
        EXPECT_EQ(synth.record.prepares, 1);
        EXPECT_EQ(synth.record.releases, 1);
        EXPECT_EQ(synth.record.eventSamples, expectedSamples);
        // A control change on the second MIDI channel, controller 64 at 127, must arrive with its
        // bytes unchanged. at() throws if fewer than two events came through.
        EXPECT_EQ(synth.record.eventBytes.at(1), (std::vector<uint8_t>{0xB1, 64, 127}));
        // The blocks cut the same music: the same samples whatever their size.
        if (reference.empty()) {
            // The one-sample blocks run first and set the reference. The larger sizes must then
            // equal it exactly, with no tolerance.
            reference = left;
        } else {
            EXPECT_EQ(left, reference);
        }
    }
}

TEST_F(OfflineHostTest, RendersTheLastEventPlusTheTailToTheSample) {
    TestSynth synth;
    OfflineRenderResult result;
    const std::vector<float> left = renderLeft(synth, {44100.0, 256, 8.0}, result);
    // The second note (velocity 90) is held 0.5 s (1.5 s decay), then falls
    // with its 0.05 s release until -90 dBFS; half a second of quiet follows.
    const double levelAtRelease = 0.2 * 90.0 / 127.0 * std::exp(-0.5 / 1.5);
    // Solves level * exp(-t / 0.05) = silence level for t. The level at release is about 0.1016,
    // and -90 dBFS is about 0.0000316, so t is about 0.404 s and the whole render about 2.5 +
    // 0.404 + 0.5 = 3.404 s.
    const double fallSeconds = 0.05 * std::log(levelAtRelease / kTailSilenceLevel);
    const double expectedSeconds = test::kTwoNoteLastEventSeconds + fallSeconds + kTailSilenceSeconds;
    EXPECT_NEAR(static_cast<double>(result.samples) / 44100.0, expectedSeconds, 0.003);
    float firstSecondPeak = 0.0f;
    for (size_t i = 0; i < 44100; ++i) {
        firstSecondPeak = std::max(firstSecondPeak, std::fabs(left[i]));
    }
    EXPECT_GT(firstSecondPeak, 0.1f);
    // The last 22050 samples are the half second of quiet. The subtraction is unsigned, so the
    // render must be at least that long.
    for (size_t i = left.size() - 22050; i < left.size(); ++i) {
        ASSERT_LT(std::fabs(left[i]), kTailSilenceLevel) << "sample " << i;
    }

    TestSynth capped;
    OfflineRenderResult short_;
    renderLeft(capped, {48000.0, 256, 0.2}, short_);
    // The fall alone needs about 0.4 s, so the 0.2 s limit ends this render first: 120000 + 9600 =
    // 129600 samples.
    EXPECT_EQ(short_.samples, 2.5 * 48000 + 0.2 * 48000);
}

TEST_F(OfflineHostTest, FiveChannelsWhenTheProcessorTakesThem) {
    TestSynth synth(5);
    juce::AudioChannelSet layout;
    std::string error;
    ASSERT_TRUE(setOutputLayout(synth, 5, layout, error)) << error;
    EXPECT_EQ(layout.size(), 5);
    EXPECT_EQ(synth.getTotalNumOutputChannels(), 5);
    // Not sized here, so the writer makes the five channels itself.
    MemoryWriter memory;
    OfflineRenderResult result;
    ASSERT_TRUE(renderOffline(synth, events_, {44100.0, 512, 1.0}, memory.writer(), {}, result, error)) << error;
    ASSERT_EQ(memory.channels.size(), 5u);
    for (size_t c = 1; c < 5; ++c) {
        // Channel c carries the first channel divided by c + 1, so the channel at index 2 holds a
        // third of it. Swapped channels would break the ratio.
        EXPECT_FLOAT_EQ(memory.channels[c][1000], memory.channels[0][1000] / static_cast<float>(c + 1));
    }

    TestSynth stereoOnly(2);
    EXPECT_FALSE(setOutputLayout(stereoOnly, 5, layout, error));
    EXPECT_EQ(error, "the instrument does not offer 5 output channels");
}

TEST_F(OfflineHostTest, AWriterFailureStopsTheRenderAndStillReleases) {
    TestSynth synth;
    juce::AudioChannelSet layout;
    std::string error;
    ASSERT_TRUE(setOutputLayout(synth, 2, layout, error));
    int calls = 0;
    const RenderBlockWriter failing = [&calls](const float* const*, int, std::string& e) {
        e = "cannot write \"x.wav\": No space left on device";
        // The first two calls return true and the third false. The count of 3 below then shows
        // that no block is offered after the failure.
        return ++calls < 3;
    };
    OfflineRenderResult result;
    EXPECT_FALSE(renderOffline(synth, events_, {44100.0, 256, 8.0}, failing, {}, result, error));
    EXPECT_EQ(error, "cannot write \"x.wav\": No space left on device");
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(synth.record.releases, 1);
}

// Gives one sample that is not a number in every block.
class NotANumberSynth : public TestSynth {
public:
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override {
        TestSynth::processBlock(buffer, midi);
        // Set after the base class has rendered, which would otherwise overwrite it. Sample 0
        // exists even in a short last block, so each block gives exactly one bad sample.
        buffer.setSample(1, 0, std::numeric_limits<float>::quiet_NaN());
    }
};

TEST_F(OfflineHostTest, SamplesThatAreNotNumbersAreWrittenAsSilenceAndCounted) {
    NotANumberSynth synth;
    OfflineRenderResult result;
    juce::AudioChannelSet layout;
    std::string error;
    ASSERT_TRUE(setOutputLayout(synth, 2, layout, error));
    MemoryWriter memory;
    ASSERT_TRUE(renderOffline(synth, events_, {44100.0, 1024, 8.0}, memory.writer(), {}, result, error));
    // The number of blocks, rounded up: 3000 samples would give (3000 + 1023) / 1024 = 3.
    EXPECT_EQ(result.nonFiniteSamples, (result.samples + 1023) / 1024);
    for (float s : memory.channels[1]) {
        ASSERT_TRUE(std::isfinite(s));
    }
}

}  // namespace
}  // namespace qndl
