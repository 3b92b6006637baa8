// SPDX-License-Identifier: GPL-3.0-or-later
// lumo-render's command over the plug-in's own processor, playing the
// tests' synthetic instrument library.
#include "plugin/render_cli/render_command.h"

#include "bas/thread_role.h"
#include "formats/preset/fxp_file.h"
#include "plugin/render_cli/program_choice.h"
#include "tests/plugin/processor_world.h"
#include "tests/plugin/render_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace qndl {
namespace {

using M = juce::MidiMessage;

// The playable library with 32 more presets, so that the last two lie
// beyond the host's 32 programs; "Quiet 32" is 20 dB softer.
std::vector<test::BuiltInFileSpec> largerLibrary() {
    std::vector<test::BuiltInFileSpec> files = test::playableLibrary();
    DataFileSpec& dataFile = files.front().fileSpec;
    // Copied out of the file's description, so that the added presets all use the instrument that
    // the file contains.
    const InstrumentData grand = dataFile.instruments.front().data;
    // The two presets already there take places 0 and 1, so "Quiet 30" is number 31, the last one
    // within 32 programs, and "Quiet 31" and "Quiet 32" are numbers 32 and 33.
    for (int i = 1; i <= 32; ++i) {
        DataFilePreset preset = test::presetOf("Quiet " + std::to_string(i), grand);
        // The volume is in dB: 20 less means a tenth of the amplitude.
        if (i == 32) preset.values.volume -= 20.0f;
        dataFile.presets.push_back(preset);
    }
    return files;
}

// Each run makes a new processor from the same world, so the runs of one test share the library
// and the preferences folder but no processor.
class LumoRenderTest : public testing::Test {
protected:
    // The file has no tempo event, so the MIDI default of 120 bpm holds: 480 ticks are 0.5 s and
    // tick 1200 is 1.25 s.
    void SetUp() override {
        // Two notes and the sustain pedal; the last event at 1.25 s.
        test::writeMidiFile(file("song.mid"), 0,
                            {{{0, M::noteOn(1, 60, uint8_t(100))},
                              {240, M::controllerEvent(1, 64, 127)},
                              {480, M::noteOff(1, 60)},
                              {480, M::noteOn(1, 67, uint8_t(80))},
                              {960, M::noteOff(1, 67)},
                              {1200, M::controllerEvent(1, 64, 0)}}});
    }

    int run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        RenderConsole console{out_, err_, false};
        // The factory has to return the base class pointer, so the plug-in's own pointer type is
        // converted here.
        const ProcessorFactory factory = [this] { return std::unique_ptr<juce::AudioProcessor>(world_.makeProcessor()); };
        return runRenderCommand(args, factory, console);
    }

    std::string file(const std::string& name) const { return dir_.file(name); }

    // The test's thread is the host's message thread, as in lumo-render.
    ScopedThreadRole role_{ThreadRole::kMessage};
    // Declared after the thread role, so the world is built and torn down while this thread still
    // holds that role.
    test::ProcessorWorld world_{largerLibrary()};
    test::ScratchDir dir_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(LumoRenderTest, ThePluginsProcessorRendersTheFile) {
    ASSERT_EQ(run({"--tail", "1.5", file("song.mid"), file("a.wav")}), kRenderExitDone) << err_.str();
    EXPECT_NE(out_.str().find("with preset \"Concert Grand\""), std::string::npos) << out_.str();
    const test::AudioFileContents wav = test::readAudioFile(file("a.wav"));
    ASSERT_TRUE(wav.read);
    EXPECT_EQ(wav.channels, 2);
    const int length = wav.samples.getNumSamples();
    // The tail may end early when the sound has died away, so the length is only bounded: more
    // than 55125 samples and at most 121275.
    EXPECT_GT(length, 1.25 * 44100);
    EXPECT_LE(length, (1.25 + 1.5) * 44100);
    const float peak = test::peakOf(wav.samples);
    // The lower bound shows that notes were heard, the upper one that the mix stays below full
    // scale.
    EXPECT_GT(peak, 1e-3f);
    EXPECT_LT(peak, 1.0f);
}

// Offline the processor applies every engine rebuild between two blocks,
// so a second render in the same process is the first one again.
TEST_F(LumoRenderTest, TwoRendersInOneProcessAreAlike) {
    ASSERT_EQ(run({"--tail", "1.5", file("song.mid"), file("a.wav")}), kRenderExitDone) << err_.str();
    ASSERT_EQ(run({"--tail", "1.5", file("song.mid"), file("b.wav")}), kRenderExitDone) << err_.str();
    // Whole files are compared, so the headers have to match as well as the samples.
    EXPECT_EQ(test::readFileBytes(file("a.wav")), test::readFileBytes(file("b.wav")));
}

TEST_F(LumoRenderTest, ItsPresetsAreListedAndChosenByName) {
    ASSERT_EQ(run({"--list-presets"}), kRenderExitDone) << err_.str();
    // A result of 0 from rfind with start 0 means that the text begins with these names; the added
    // presets follow them.
    EXPECT_EQ(out_.str().rfind("Concert Grand\nSoft Hall\n", 0), 0u) << out_.str();

    ASSERT_EQ(run({"--preset", "Soft Hall", "--channels", "5", "--tail", "0.5", file("song.mid"), file("c.flac")}),
              kRenderExitDone)
        << err_.str();
    EXPECT_NE(out_.str().find("with preset \"Soft Hall\""), std::string::npos) << out_.str();
    const test::AudioFileContents flac = test::readAudioFile(file("c.flac"));
    EXPECT_EQ(flac.channels, 5);
    // The last event at 1.25 s plus the 0.5 s tail gives 1.75 * 44100 = 77175 samples.
    EXPECT_EQ(flac.samples.getNumSamples(), 1.75 * 44100);
}

// The host sees 32 programs; the renderer lists and plays the whole library.
TEST_F(LumoRenderTest, AnyLibraryPresetIsListedAndPlayedByName) {
    ASSERT_EQ(run({"--list-presets"}), kRenderExitDone) << err_.str();
    EXPECT_NE(out_.str().find("\nQuiet 31\nQuiet 32\n"), std::string::npos) << out_.str();

    ASSERT_EQ(run({"--tail", "0.5", file("song.mid"), file("loud.wav")}), kRenderExitDone) << err_.str();
    // Written in lower case on purpose: the name is matched without regard to case, while the
    // summary shows it as stored.
    ASSERT_EQ(run({"--preset", "quiet 32", "--tail", "0.5", file("song.mid"), file("quiet.wav")}), kRenderExitDone)
        << err_.str();
    EXPECT_NE(out_.str().find("with preset \"Quiet 32\""), std::string::npos) << out_.str();
    const float loud = test::peakOf(test::readAudioFile(file("loud.wav")).samples);
    const float quiet = test::peakOf(test::readAudioFile(file("quiet.wav")).samples);
    // The same song is played by the same instrument, so the ratio of the peaks shows the volume
    // alone: 0.1 gives 20 * log10(0.1) = -20 dB, with 1.5 dB allowed either way.
    EXPECT_NEAR(20.0 * std::log10(quiet / loud), -20.0, 1.5);

    // One past the last added preset, so the name is unknown even in the whole library.
    EXPECT_EQ(run({"--preset", "Quiet 33", file("song.mid"), file("none.wav")}), kRenderExitFailed);
    EXPECT_NE(err_.str().find("unknown preset \"Quiet 33\""), std::string::npos) << err_.str();
}

TEST_F(LumoRenderTest, AnFxpFileBecomesTheLivePreset) {
    Preset preset;
    preset.info.name = "Night Grand";
    // Uses the instrument that the world's library holds, so the preset can really be played in
    // the render below.
    preset.values = test::valuesOf(test::libraryInstrument("grand", "a", 0));
    preset.values.diapason = 415.0f;
    std::string error;
    saveFxp(preset, file("Night Grand.fxp"), error);
    ASSERT_EQ(error, "");

    // The command keeps its processor to itself, so the loading step is first called directly on
    // one whose program name can be read.
    std::unique_ptr<SonavireJucePlugin> processor = world_.makeProcessor();
    ASSERT_TRUE(loadFxpIntoProcessor(*processor, file("Night Grand.fxp"), error)) << error;
    EXPECT_EQ(processor->getProgramName(processor->getCurrentProgram()), "Night Grand");

    ASSERT_EQ(run({"--fxp", file("Night Grand.fxp"), "--tail", "0.5", file("song.mid"), file("night.wav")}),
              kRenderExitDone)
        << err_.str();
    // Any peak above this level shows that the loaded preset sounds; its tuning is not checked
    // here.
    EXPECT_GT(test::peakOf(test::readAudioFile(file("night.wav")).samples), 1e-3f);
}

}  // namespace
}  // namespace qndl
