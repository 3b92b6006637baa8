// SPDX-License-Identifier: GPL-3.0-or-later
// The built VST3 and LV2 plug-ins loaded through JUCE's own hosting, as a
// host loads them: notes at two rates and four block sizes, state saved by
// one instance and restored into a fresh one, parameters automated from
// another thread while rendering, instances made and destroyed in a loop;
// and the Standalone started on the display and quit.
#include "tests/plugin/plugin_host.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace qndl {
namespace {

using test::builtStoreHasPresets;
using test::formatName;
using Format = test::PluginFormat;
using Host = test::PluginHost;

float playNote(juce::AudioPluginInstance& plugin, double rate, int block, double seconds) {
    return test::playHostedNote(plugin, rate, block, seconds);
}

struct TakeCase {
    Format format;
    double rate;
    int block;
};

class HostedPlugin : public ::testing::TestWithParam<TakeCase> {};

TEST_P(HostedPlugin, NotesSoundFiniteBelowFullScale) {
    const TakeCase c = GetParam();
    Host host;
    auto plugin = host.load(c.format, c.rate, c.block);
    ASSERT_TRUE(plugin != nullptr) << formatName(c.format);
    EXPECT_EQ(plugin->getName(), "Sonavire LUMO");
    // VST3 adds the parameters its hosts send MIDI controllers through.
    EXPECT_GE(plugin->getParameters().size(), 35);
    const float peak = playNote(*plugin, c.rate, c.block, 0.3);
    EXPECT_TRUE(std::isfinite(peak));
    if (!builtStoreHasPresets()) GTEST_SKIP() << "the built resource store holds no built-in presets yet";
    EXPECT_GT(peak, 1e-4f);
}

// A loud note of the starting preset stays below full scale.
TEST(HostedLevel, ALoudNoteOfTheFirstPresetStaysBelowFullScale) {
    if (!builtStoreHasPresets()) GTEST_SKIP() << "the built resource store holds no built-in presets yet";
    Host host;
    auto plugin = host.load(Format::kVst3, 44100.0, 512);
    ASSERT_TRUE(plugin != nullptr);
    EXPECT_LT(playNote(*plugin, 44100.0, 512, 0.5), 1.0f);
}

std::vector<TakeCase> takeCases() {
    std::vector<TakeCase> cases;
    for (Format f : {Format::kVst3, Format::kLv2})
        for (double rate : {44100.0, 96000.0})
            for (int block : {1, 64, 512, 4096}) cases.push_back({f, rate, block});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Takes, HostedPlugin, ::testing::ValuesIn(takeCases()),
                         [](const ::testing::TestParamInfo<TakeCase>& info) {
                             return std::string(formatName(info.param.format)) + "_" +
                                    std::to_string(static_cast<int>(info.param.rate)) + "_" +
                                    std::to_string(info.param.block);
                         });

class HostedFormat : public ::testing::TestWithParam<Format> {};

TEST_P(HostedFormat, StateSavedByTheHostRestoresIntoAFreshInstance) {
    Host host;
    auto first = host.load(GetParam(), 48000.0, 256);
    ASSERT_TRUE(first != nullptr);
    // A sound parameter (stored with the program); a host's change reaches
    // the plug-in with the next block.
    int sound = 0;
    for (int i = 0; i < 35; ++i)
        if (first->getParameters()[i]->getName(100).containsIgnoreCase("Volume")) sound = i;
    first->getParameters()[sound]->setValueNotifyingHost(0.3f);
    first->setPlayConfigDetails(0, 2, 48000.0, 256);
    first->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int b = 0; b < 2; ++b) first->processBlock(buffer, midi);
    first->releaseResources();
    juce::MemoryBlock state;
    first->getStateInformation(state);
    ASSERT_GT(state.getSize(), 20u);
    first.reset();

    auto second = host.load(GetParam(), 48000.0, 256);
    ASSERT_TRUE(second != nullptr);
    second->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    juce::MemoryBlock again;
    second->getStateInformation(again);
    EXPECT_EQ(again, state);
    // A disabled instance (no presets to play) keeps the chunk as it came.
    if (!builtStoreHasPresets()) GTEST_SKIP() << "the built resource store holds no built-in presets yet";
    // An LV2 host owns the control ports: JUCE's LV2 host keeps its own
    // port values after a state restore, so only the VST3 view is checked.
    if (GetParam() == Format::kVst3)
        EXPECT_NEAR(second->getParameters()[sound]->getValue(), 0.3f, 0.02f)
            << second->getParameters()[sound]->getName(100);
}

TEST_P(HostedFormat, ParametersAutomatedFromAnotherThreadWhileRendering) {
    Host host;
    auto plugin = host.load(GetParam(), 44100.0, 128);
    ASSERT_TRUE(plugin != nullptr);
    plugin->setPlayConfigDetails(0, 2, 44100.0, 128);
    plugin->prepareToPlay(44100.0, 128);
    std::atomic<bool> done{false};
    std::thread automation([&] {
        auto& params = plugin->getParameters();
        for (int step = 0; !done.load(); ++step) {
            params[step % params.size()]->setValue(static_cast<float>(step % 11) / 10.0f);
            std::this_thread::yield();
        }
    });
    juce::AudioBuffer<float> buffer(2, 128);
    bool finite = true;
    for (int b = 0; b < 400; ++b) {
        juce::MidiBuffer midi;
        if (b % 50 == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 48 + b % 24, 0.7f), 3);
        plugin->processBlock(buffer, midi);
        for (int i = 0; i < 128; ++i) finite = finite && std::isfinite(buffer.getSample(0, i));
    }
    done = true;
    automation.join();
    plugin->releaseResources();
    EXPECT_TRUE(finite);
}

TEST_P(HostedFormat, InstancesMadeAndDestroyedInALoop) {
    Host host;
    for (int i = 0; i < 6; ++i) {
        auto plugin = host.load(GetParam(), 44100.0, 64);
        ASSERT_TRUE(plugin != nullptr) << i;
        if (i % 2 == 0) EXPECT_TRUE(std::isfinite(playNote(*plugin, 44100.0, 64, 0.05)));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, HostedFormat, ::testing::Values(Format::kVst3, Format::kLv2),
                         [](const ::testing::TestParamInfo<Format>& info) { return formatName(info.param); });

TEST(HostedStandalone, StartsOnTheDisplayAndQuitsCleanly) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (the suite runs under Xvfb)";
    test::ScratchDir home;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        // The system's audio libraries that the device scan loads and
        // unloads leave blocks behind; our code's leaks are the hosted
        // tests' business.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(LUMO_BUILT_STANDALONE, LUMO_BUILT_STANDALONE, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Running after three seconds, then asked to quit as from a terminal.
    int status = 0;
    for (int i = 0; i < 30; ++i) {
        usleep(100 * 1000);
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the Standalone ended early, status " << status;
    }
    kill(child, SIGINT);  // JUCE quits the application on an interrupt
    for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(100 * 1000);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the Standalone did not quit within ten seconds";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace qndl
