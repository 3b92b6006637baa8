// SPDX-License-Identifier: GPL-3.0-or-later
// The processor as a host meets it: its identity before any start, the lazy
// start, notes through processBlock, the faults it must survive.
#include "midi/midi_filter.h"
#include "model/engine_front.h"
#include "params/sync/all_user_params_record.h"
#include "plugin/engine_owner.h"
#include "plugin/plugin_identity.h"
#include "presets/preferences.h"
#include "presets/preset_library.h"
#include "tests/plugin/warning_capture.h"
#include "tests/plugin/processor_world.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <thread>

namespace qndl {
namespace {

using test::ProcessorWorld;

// The position is a sample offset inside the block that gets the buffer, so it must be smaller
// than the block length.
juce::MidiBuffer noteOn(int note, int at = 0) {
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), at);
    return midi;
}

// Renders blocks and returns the peak of all of them.
float renderBlocks(juce::AudioProcessor& p, int blocks, int frames, juce::MidiBuffer first, int channels = 2) {
    juce::AudioBuffer<float> buffer(channels, frames);
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b) {
        // Cleared each time, because a processor that leaves the buffer alone would otherwise have
        // old samples counted in the peak.
        buffer.clear();
        // The events go into the first block only. Later blocks get an empty buffer, so a note is
        // not struck again.
        juce::MidiBuffer midi = b == 0 ? first : juce::MidiBuffer();
        p.processBlock(buffer, midi);
        peak = std::max(peak, test::peakOf(buffer));
    }
    return peak;
}

TEST(ProcessorIdentity, NamesLayoutsAndCountsWithoutStarting) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    EXPECT_EQ(p->getName(), "Sonavire LUMO v3.6.3");
    EXPECT_TRUE(p->acceptsMidi());
    EXPECT_FALSE(p->producesMidi());
    EXPECT_TRUE(p->hasEditor());
    EXPECT_EQ(p->getTotalNumOutputChannels(), 2);
    const char* names[] = {"Sonavire Stereo", "Sonavire Stereo", "Sonavire Out 3", "Sonavire Out 4",
                           "Sonavire Out 5"};
    // The first two outputs share one name as a stereo pair, and the other three are named singly.
    // Input names count from 1.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pluginOutputChannelName(i), names[i]);
        EXPECT_EQ(pluginChannelIsStereoPair(i), i < 2);
        EXPECT_EQ(pluginInputChannelName(i), std::to_string(i + 1));
    }
    // Tries one channel count beyond each end of the accepted range of 1 to 5.
    for (int channels = 0; channels <= 6; ++channels) {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add(juce::AudioChannelSet::discreteChannels(channels));
        EXPECT_EQ(p->checkBusesLayoutSupported(layout), channels >= 1 && channels <= 5) << channels;
    }
    // Must stay ahead of the getNumPrograms() call, which starts the processor and would hide a
    // start caused by the queries above.
    EXPECT_FALSE(p->isStarted());
    EXPECT_EQ(p->getNumPrograms(), 32);  // this call starts it
    EXPECT_TRUE(p->isStarted());
}

TEST(ProcessorStart, TwoThreadsStartOnceAndBothSeeAStartedProcessor) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    bool seen[2] = {false, false};
    // Each thread writes its own element, and both are read only after the joins, so the flags
    // need no lock. The thread that comes second must also find the processor started when
    // ensureStarted() returns.
    std::thread a([&] { p->ensureStarted(); seen[0] = p->isStarted(); });
    std::thread b([&] { p->ensureStarted(); seen[1] = p->isStarted(); });
    a.join();
    b.join();
    EXPECT_TRUE(seen[0] && seen[1]);
    EXPECT_TRUE(p->engineOwner().usable());
}

TEST(ProcessorAudio, UnstartedBlocksKeepTheHostsBuffer) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    juce::AudioBuffer<float> buffer(2, 64);
    for (int i = 0; i < 64; ++i) buffer.setSample(1, i, 0.25f);
    juce::MidiBuffer midi = noteOn(60);
    p->processBlock(buffer, midi);
    // Before the start the block is neither cleared nor rendered, and the note does not cause a
    // start.
    EXPECT_EQ(buffer.getSample(1, 63), 0.25f);
    EXPECT_FALSE(p->isStarted());
}

TEST(ProcessorAudio, ANoteSoundsFiniteBelowFullScale) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    p->prepareToPlay(44100.0, 256);
    // Checked first, so that a stopped engine is not mistaken for a note that makes no sound.
    ASSERT_TRUE(p->engineOwner().engine()->isRunning());
    // Forty blocks of 256 are 10240 samples, about 0.23 s, which gives the note time to sound.
    const float peak = renderBlocks(*p, 40, 256, noteOn(60));
    EXPECT_TRUE(std::isfinite(peak));
    EXPECT_GT(peak, 1e-4f);
    EXPECT_LT(peak, 1.0f);
}

TEST(ProcessorAudio, HostBlocksLargerThanTheBufferRenderInSlices) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    p->prepareToPlay(44100.0, 64);
    ASSERT_EQ(p->renderSliceFrames(), 64);
    juce::AudioBuffer<float> buffer(2, 4096);
    buffer.clear();
    // With slices of 64 the note belongs in the slice that begins at 46 * 64 = 2944, at offset 56.
    // The event must be moved into that slice's own positions.
    juce::MidiBuffer midi = noteOn(60, 3000);
    p->processBlock(buffer, midi);
    // Silent before the note, sounding after it.
    float before = 0.0f, after = 0.0f;
    // Stops ten samples short of the note. The part before it must be exactly zero, so a note
    // played at the start of the host's block would fail.
    for (int i = 0; i < 2990; ++i) before = std::max(before, std::fabs(buffer.getSample(0, i)));
    for (int i = 3000; i < 4096; ++i) after = std::max(after, std::fabs(buffer.getSample(0, i)));
    EXPECT_EQ(before, 0.0f);
    EXPECT_GT(after, 1e-4f);
}

TEST(ProcessorAudio, RealTimeBlocksAllocateNothing) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    p->prepareToPlay(44100.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // Forty notes at positions 0 to 390, all within the block. They are added before the counter
    // exists, because filling the buffer may itself allocate.
    for (int i = 0; i < 40; ++i) midi.addEvent(juce::MidiMessage::noteOn(1, 48 + i % 24, 0.5f), i * 10);
    juce::MidiBuffer empty;
    p->processBlock(buffer, empty);  // the first block of a thread may set up its own state
    test::AllocationCounter counter;
    p->processBlock(buffer, midi);
    // The notes go on sounding through these blocks, so the count covers rendering as well as the
    // handling of events.
    for (int b = 0; b < 20; ++b) p->processBlock(buffer, empty);
    EXPECT_EQ(counter.allocations(), 0);
}

TEST(ProcessorMidi, ShortAndMalformedEventsAreSkipped) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    p->prepareToPlay(44100.0, 256);
    juce::MidiBuffer midi;
    const uint8_t shortNote[] = {0x90, 60};      // a note on without its velocity
    const uint8_t dataOnly[] = {0x3C, 0x40};     // no status byte
    const uint8_t openSysex[] = {0xF0, 0x7E, 0x01};  // no end byte
    midi.addEvent(shortNote, 2, 0);
    midi.addEvent(dataOnly, 2, 1);
    midi.addEvent(openSysex, 3, 2);
    // The note on without a velocity is the one that could sound. Exact silence shows that no
    // value is made up for the absent byte.
    EXPECT_EQ(renderBlocks(*p, 20, 256, midi), 0.0f);
}

TEST(ProcessorStart, AnEmptyLibraryStartsDisabledWithANotice) {
    // Made before the processor, so that the notice given during its start is caught.
    test::WarningCapture warnings;
    ProcessorWorld world;
    // A store without the built-in files the library is made from.
    PresetLibrarySetup setup;
    setup.builtInFiles = {"builtin_presets_missing.dat"};
    // Must come before prepareToPlay(), which starts the processor and needs the library.
    PresetsManagerSharedData::setSetup(setup);
    auto p = world.makeProcessor();
    p->prepareToPlay(44100.0, 256);
    // Started and usable are separate states: the start is complete, but the engine does not run
    // and blocks stay silent.
    EXPECT_TRUE(p->isStarted());
    EXPECT_FALSE(p->engineOwner().usable());
    EXPECT_FALSE(p->engineOwner().engine()->isRunning());
    EXPECT_EQ(renderBlocks(*p, 4, 256, noteOn(60)), 0.0f);
    EXPECT_EQ(warnings.count("preset library is empty"), 1);
}

TEST(ProcessorStart, AWrongDigestGivesSilenceRefusedEventsAndOneWarning) {
    ProcessorWorld world;
    ProcessorOptions options;
    options.expectedDigest = {1, 2, 3, 4, 5, 6, 7, 8};
    // Built directly, because the world's makeProcessor() is called without options and the digest
    // has to be given here.
    SonavireJucePlugin p(options);
    test::WarningCapture warnings;
    p.prepareToPlay(44100.0, 256);
    // Prepared again at another rate to show that the warning is not repeated with each call.
    p.prepareToPlay(48000.0, 256);
    EXPECT_TRUE(p.digestChecked());
    EXPECT_EQ(warnings.count("presources.dat"), 1);
    EXPECT_FALSE(p.engineOwner().engine()->isRunning());
    EXPECT_EQ(renderBlocks(p, 10, 256, noteOn(60)), 0.0f);
}

struct PreferenceCase {
    // Voices and rate are given as text, the form in which the test puts them into the
    // preferences.
    const char* voices;
    const char* rate;
    int polyphony;
    int startRate;  // as read
    int writtenRate;  // after the rebuild's limit
};

class ProcessorPreferences : public ::testing::TestWithParam<PreferenceCase> {};

TEST_P(ProcessorPreferences, AreClampedAtStartAndWrittenBackAtTeardown) {
    const PreferenceCase c = GetParam();
    ProcessorWorld world;
    {
        Preferences* prefs = Preferences::acquire();
        // Both values must be in place before ensureStarted(), which reads them.
        prefs->getProperties().setValue(kPrefVoices, c.voices);
        prefs->getProperties().setValue(kPrefEngineRate, c.rate);
        auto p = world.makeProcessor();
        p->ensureStarted();
        {
            // The settings are read under the lock, and the braces release it before
            // prepareToPlay() is called.
            AupLock values(p->engineOwner().realTime(), aup_level::kValues);
            EXPECT_EQ(p->engineOwner().realTime().engineSettings().polyphony, c.polyphony);
            EXPECT_EQ(p->engineOwner().realTime().engineSettings().requestedEngineRate, c.startRate);
        }
        // Preparing applies the second limit on the rate: a preference of 96000 is still 96000
        // after the start and 48000 from here on.
        p->prepareToPlay(44100.0, 256);
        // Destroying the processor writes the preferences back, so the checks below have to follow
        // it. The test holds its own acquired preferences until then and releases them last.
        p.reset();
        EXPECT_EQ(prefs->getProperties().getIntValue(kPrefVoices), c.polyphony);
        EXPECT_EQ(prefs->getProperties().getIntValue(kPrefEngineRate), c.writtenRate);
        // The test never sets these two keys itself, so finding them shows that the teardown
        // writes more than the values it was given.
        EXPECT_TRUE(prefs->getProperties().containsKey(kPrefMulticore));
        EXPECT_TRUE(prefs->getProperties().containsKey(kPrefOverloadDetection));
        prefs->release();
    }
}

// One voice is raised to 2 and 300 are cut to 256, while 8888 and 8889 pass unchanged. A rate of
// 5000 is raised to 11000, and 250000 is cut to 192000 at the start and to 48000 by the rebuild. A
// rate of 44100 meets neither limit.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessorPreferences,
                         ::testing::Values(PreferenceCase{"1", "96000", 2, 96000, 48000},
                                           PreferenceCase{"300", "5000", 256, 11000, 11000},
                                           PreferenceCase{"8888", "250000", 8888, 192000, 48000},
                                           PreferenceCase{"8889", "44100", 8889, 44100, 44100}));

}  // namespace
}  // namespace qndl
