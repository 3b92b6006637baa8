// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/render_command.h"

#include "plugin/render_cli/render_options.h"

#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "formats/preset/fxp_file.h"
#include "formats/preset/preset_archive.h"
#include "tests/plugin/render_fixture.h"
#include "tests/plugin/test_synth.h"
#include "tests/support/manual_clock.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qndl {
namespace {

using test::ScratchDir;
using test::TestSynth;

// Runs the renderer's command inside the test process with a test instrument, then checks the exit
// code, the text on both streams and the files left in a scratch folder. SetUp writes the two-note
// MIDI file anew for each test. The run helper empties the streams and hands the command a factory
// whose synth reports into record_; a test that wants to act during the render sets onBlock_
// before calling it. Tests that need another processor or an interrupt flag call runRenderCommand
// themselves with their own factory and console.
class RenderCommandTest : public testing::Test {
protected:
    void SetUp() override { test::writeTwoNoteFile(dir_.file("two.mid")); }

    // Runs lumo-render with the test instrument (at most `channels` outputs).
    int run(const std::vector<std::string>& args, int channels = 5, bool terminal = false) {
        // Emptied on each call, so a test with several runs compares the text of the latest one
        // alone.
        out_.str("");
        err_.str("");
        RenderConsole console{out_, err_, terminal};
        const ProcessorFactory factory = [this, channels]() -> std::unique_ptr<juce::AudioProcessor> {
            // Reset when the processor is made, not when the run starts: a command that fails
            // before it calls the factory leaves the previous record in place.
            record_ = TestSynth::Record();
            auto synth = std::make_unique<TestSynth>(channels, &record_);
            // An empty std::function would throw when called, so the synth's hook is set only when
            // the test supplied one.
            if (onBlock_) {
                synth->onBlock = onBlock_;
            }
            return synth;
        };
        return runRenderCommand(args, factory, console);
    }

    std::string file(const std::string& name) const { return dir_.file(name); }

    ScratchDir dir_;
    std::ostringstream out_;
    std::ostringstream err_;
    TestSynth::Record record_;
    std::function<void(int)> onBlock_;
};

TEST_F(RenderCommandTest, RendersTheFileAndSaysHowItWent) {
    test::ManualClock clock;
    // Time moves only here, 1 ms per block, which makes the reported render time exact: 517 blocks
    // give 0.517 s, printed as 0.52, and 3 / 0.517 gives the factor 5.8.
    onBlock_ = [&clock](int) { clock.advanceSeconds(0.001); };
    ASSERT_EQ(run({"--tail", "0.5", file("two.mid"), file("out.wav")}), kRenderExitDone) << err_.str();
    const test::AudioFileContents wav = test::readAudioFile(file("out.wav"));
    ASSERT_TRUE(wav.read);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.bitsPerSample, 24);
    // The tail cut at 0.5 s: 3 s in 517 blocks of 256 samples, 1 ms each.
    EXPECT_EQ(wav.samples.getNumSamples(), 3 * 44100);
    // The first note sounds from 0 to 1 s, so the first 44100 samples must hold a clear signal.
    EXPECT_GT(wav.samples.getMagnitude(0, 0, 44100), 0.1f);
    EXPECT_EQ(out_.str(), "rendered \"" + file("two.mid") + "\" with preset \"Warm\" to \"" + file("out.wav") +
                              "\": 3.000 s of audio, 2 channels, 44100 Hz, 24-bit WAV, in 0.52 s (real-time factor "
                              "5.8)\n");
    EXPECT_EQ(err_.str(), "");
    // The exact folder listing also proves that no temporary file stays behind.
    EXPECT_EQ(test::folderEntries(dir_.path()), (std::vector<std::string>{"out.wav", "two.mid"}));
}

TEST_F(RenderCommandTest, TwoRunsGiveIdenticalFiles) {
    const std::vector<std::vector<std::string>> variants = {
        {"--bits", "16"}, {"--bits", "32f", "--channels", "5"}, {"--bits", "24", "--rate", "96000"}};
    for (const std::vector<std::string>& options : variants) {
        for (const char* extension : {".wav", ".flac"}) {
            // FLAC holds integer samples only, so the float variant is tried as WAV alone. The
            // value of --bits is the second entry of each variant.
            if (options[1] == "32f" && std::string(extension) == ".flac") {
                continue;
            }
            SCOPED_TRACE(testing::PrintToString(options) + extension);
            std::vector<std::string> args = options;
            args.insert(args.end(), {file("two.mid"), file(std::string("a") + extension)});
            ASSERT_EQ(run(args), kRenderExitDone) << err_.str();
            // The output path is the last argument; replacing it repeats the same command with a
            // second file.
            args.back() = file(std::string("b") + extension);
            ASSERT_EQ(run(args), kRenderExitDone) << err_.str();
            const std::vector<unsigned char> a = test::readFileBytes(file(std::string("a") + extension));
            // Two empty or header-only files would also be equal, so the size is checked before
            // the bytes are compared.
            EXPECT_GT(a.size(), 10000u);
            EXPECT_EQ(a, test::readFileBytes(file(std::string("b") + extension)));
        }
    }
}

TEST_F(RenderCommandTest, PresetsAreTheProcessorsPrograms) {
    ASSERT_EQ(run({"--list-presets"}), kRenderExitDone);
    EXPECT_EQ(out_.str(), "Warm\nBright\nSoft Pad\n");
    // The expected number is the place in the listing above: no choice gives 0 (Warm), and "soft
    // pad" gives 2 although it is written in lower case. The last case also covers the form with
    // an equals sign.
    const struct {
        std::vector<std::string> choice;
        int program;
    } cases[] = {{{}, 0}, {{"--preset", "Bright"}, 1}, {{"--preset=soft pad"}, 2}};
    for (const auto& c : cases) {
        std::vector<std::string> args = c.choice;
        args.insert(args.end(), {"--quiet", file("two.mid"), file("out.flac")});
        ASSERT_EQ(run(args), kRenderExitDone) << err_.str();
        EXPECT_EQ(record_.programAtPrepare, c.program);
        EXPECT_EQ(out_.str(), "");
    }
}

TEST_F(RenderCommandTest, AnFxpFileBecomesTheCurrentProgramsChunk) {
    Preset preset;
    preset.info.name = "Night Grand";
    preset.values.instrument = {"grandmodel", "b", "Grand B"};
    preset.values.diapason = 438.0f;
    std::string error;
    // A failure is reported through the string, so it must still be empty afterwards.
    saveFxp(preset, file("Night Grand.fxp"), error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(run({"--fxp", file("Night Grand.fxp"), file("two.mid"), file("out.wav")}), kRenderExitDone)
        << err_.str();
    // Exactly one chunk may arrive; the reference below would be invalid on an empty list.
    ASSERT_EQ(record_.programChunks.size(), 1u);
    // One preset archive with its stored name, as a host program chunk.
    std::vector<uint8_t>& chunk = record_.programChunks[0];
    // The stream is laid over the recorded chunk, which stays in record_ while the archive is
    // read.
    MemUStream stream(chunk.data(), chunk.size(), "chunk");
    Archive ar(stream, true);
    Preset back;
    readPresetArchive(back, ar, true);
    ASSERT_FALSE(ar.hasError()) << ar.errorText();
    EXPECT_EQ(back.info.name, "Night Grand");
    // 438 has an exact float value, so plain equality is enough after the round trip.
    EXPECT_EQ(back.values.diapason, 438.0f);
    EXPECT_NE(out_.str().find("with FXP file \"" + file("Night Grand.fxp") + "\""), std::string::npos);
}

TEST_F(RenderCommandTest, EveryFailureIsOneLineAndLeavesNoOutput) {
    // The header announces 6 bytes of data but only 3 follow.
    test::writeFileBytes(file("broken.mid"), {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0});
    test::writeFileBytes(file("broken.fxp"), {'C', 'c', 'n', 'K', 1, 2, 3});
    // Stands for a file from an earlier render. Cases that name it as their output must fail
    // without changing its three bytes.
    test::writeFileBytes(file("keep.wav"), {'o', 'l', 'd'});
    const std::string midi = file("two.mid");
    // Exit code 1 goes with a request that could not be carried out, and 2 with a wrong command
    // line, where the usage text follows the message. One case offers just 2 channels, so that
    // asking for 5 fails.
    const struct {
        std::vector<std::string> args;
        int channels;
        int exit;
        std::string message;
    } cases[] = {
        {{file("none.mid"), file("out.wav")}, 5, 1,
         "lumo-render: cannot read the MIDI file \"" + file("none.mid") + "\": no such file\n"},
        {{file("broken.mid"), file("keep.wav")}, 5, 1,
         "lumo-render: cannot read the MIDI file \"" + file("broken.mid") +
             "\": not a standard MIDI file, or damaged (no MIDI file header)\n"},
        {{"--preset", "Concert Grand", midi, file("keep.wav")}, 5, 1,
         "lumo-render: unknown preset \"Concert Grand\" (lumo-render --list-presets lists them)\n"},
        {{"--fxp", file("broken.fxp"), midi, file("out.wav")}, 5, 1,
         "lumo-render: cannot read the FXP file \"" + file("broken.fxp") + "\": not a FXP file\n"},
        {{"--fxp", file("two.mid"), midi, file("out.wav")}, 5, 1,
         "lumo-render: cannot read the FXP file \"" + file("two.mid") +
             "\": an FXP program file's name ends in .fxp\n"},
        {{midi, file("gone/out.wav")}, 5, 1,
         "lumo-render: cannot write \"" + file("gone/out.wav") + "\": its folder does not exist\n"},
        {{"--channels", "5", midi, file("keep.wav")}, 2, 1,
         "lumo-render: the instrument does not offer 5 output channels\n"},
        {{midi}, 5, 2, "lumo-render: needs a MIDI file and an output file\n" + renderUsageText()},
        {{"--bits", "8", midi, file("out.wav")}, 5, 2,
         "lumo-render: --bits takes 16, 24 or 32f, not \"8\"\n" + renderUsageText()},
    };
    // Taken after all input files are written, so that any later difference comes from a failed
    // run.
    const std::vector<std::string> before = test::folderEntries(dir_.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(run(c.args, c.channels), c.exit);
        EXPECT_EQ(err_.str(), c.message);
        EXPECT_EQ(out_.str(), "");
        EXPECT_EQ(test::folderEntries(dir_.path()), before);
        EXPECT_EQ(test::readFileBytes(file("keep.wav")), (std::vector<unsigned char>{'o', 'l', 'd'}));
    }
}

// Plays nothing at all, and has no programs.
class MuteSynth : public TestSynth {
public:
    // With no program to name, the summary line has to say "the instrument's own sound" instead of
    // a preset.
    int getNumPrograms() override { return 0; }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
};

TEST_F(RenderCommandTest, ASilentRenderIsWrittenWithAWarning) {
    RenderConsole console{out_, err_, false};
    const ProcessorFactory mute = [] { return std::make_unique<MuteSynth>(); };
    // Silence is a warning and not a failure: the exit code is still the one for success and the
    // file is written.
    EXPECT_EQ(runRenderCommand({file("two.mid"), file("out.wav")}, mute, console), kRenderExitDone);
    EXPECT_EQ(err_.str(), "lumo-render: warning: \"" + file("out.wav") +
                              "\" is silent although the MIDI file plays notes; the instrument did not sound\n");
    EXPECT_NE(out_.str().find("with the instrument's own sound"), std::string::npos);
    // No --tail is given, and the file still ends 0.5 s after the last event at 2.5 s: 3 * 44100 =
    // 132300 samples.
    EXPECT_EQ(test::readAudioFile(file("out.wav")).samples.getNumSamples(), 3 * 44100);
}

TEST_F(RenderCommandTest, AProcessorThatCannotBeMadeIsAFailure) {
    RenderConsole console{out_, err_, false};
    // A null pointer from the factory must end the run with a message before any output file
    // appears.
    const ProcessorFactory none = [] { return std::unique_ptr<juce::AudioProcessor>(); };
    EXPECT_EQ(runRenderCommand({file("two.mid"), file("out.wav")}, none, console), kRenderExitFailed);
    EXPECT_EQ(err_.str(), "lumo-render: the instrument could not be created\n");
    EXPECT_FALSE(juce::File(file("out.wav")).exists());
}

TEST_F(RenderCommandTest, AnInterruptedRenderLeavesNoOutput) {
    std::atomic<bool> interrupted{false};
    int blocks = 0;
    // True at block 100 only; a further block would set the flag back to false. The count of
    // exactly 100 below therefore shows that the flag is looked at before another block is played.
    onBlock_ = [&](int) { interrupted = ++blocks == 100; };
    // The console takes the address of the flag, so the flag has to outlive the command.
    RenderConsole console{out_, err_, false, &interrupted};
    const ProcessorFactory factory = [this]() -> std::unique_ptr<juce::AudioProcessor> {
        auto synth = std::make_unique<TestSynth>(2, &record_);
        synth->onBlock = onBlock_;
        return synth;
    };
    EXPECT_EQ(runRenderCommand({file("two.mid"), file("out.wav")}, factory, console), kRenderExitFailed);
    EXPECT_EQ(blocks, 100);
    // An interrupted render must still release the processor, and only once.
    EXPECT_EQ(record_.releases, 1);
    EXPECT_EQ(err_.str(), "lumo-render: interrupted\n");
    EXPECT_EQ(test::folderEntries(dir_.path()), std::vector<std::string>{"two.mid"});
}

TEST_F(RenderCommandTest, TheProgressBarIsDrawnOnATerminalOnly) {
    ASSERT_EQ(run({file("two.mid"), file("out.wav")}, 5, true), kRenderExitDone);
    const std::string drawn = err_.str();
    // Half of 2.5 s is 1.25 s, and a position just past it prints as 1.3. The bar has 30 cells, 15
    // of them filled at 50%.
    EXPECT_NE(drawn.find("\r[###############---------------]  50%  1.3 / 2.5 s"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("] 100%  tail 0.9 s"), std::string::npos);
    EXPECT_EQ(drawn.back(), '\r') << "the bar is cleared at the end";
    EXPECT_NE(out_.str().find("rendered"), std::string::npos);

    // Even on a terminal, --quiet removes both the bar and the summary. The output file exists
    // from the first run, so this run also replaces it.
    ASSERT_EQ(run({"--quiet", file("two.mid"), file("out.wav")}, 5, true), kRenderExitDone);
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace qndl
