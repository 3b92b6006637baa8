// SPDX-License-Identifier: GPL-3.0-or-later
// The processor's host parameters, programs and state chunks as a host
// uses them.
#include "bas/signals.h"
#include "midi/midi_input_signal.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/automatable_params.h"
#include "plugin/engine_owner.h"
#include "model/engine_front.h"
#include "plugin/midi_blackboard.h"
#include "presets/preset_library.h"
#include "tests/plugin/warning_capture.h"
#include "tests/plugin/processor_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace qndl {
namespace {

using test::ProcessorWorld;

// Reads four bytes in the machine's own byte order. The copy allows any alignment, but the caller
// must make sure that at + 4 lies within the block.
uint32_t word(const juce::MemoryBlock& block, size_t at) {
    uint32_t w = 0;
    std::memcpy(&w, static_cast<const char*>(block.getData()) + at, 4);
    return w;
}

juce::MemoryBlock stateOf(juce::AudioProcessor& p) {
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// A parameter that is no direct control (it only changes the record).
int soundParameterIndex(SonavireJucePlugin& p) {
    // Takes the first parameter that is not a switch and has "Volume" in its name, in either case.
    // Without one it falls back to the last parameter, so the list must not be empty.
    const auto& params = p.hostParameters();
    for (size_t i = 0; i < params.size(); ++i)
        if (!params[i]->isBoolean() && params[i]->getName(100).containsIgnoreCase("Volume")) return static_cast<int>(i);
    return static_cast<int>(params.size()) - 1;
}

TEST(ProcessorParameters, ThirtyFiveBeforeAnyStartInAscendingIdOrder) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    ASSERT_EQ(p->getParameters().size(), 35);
    // The host can read the whole parameter list without causing the start, so the list must not
    // depend on the engine.
    EXPECT_FALSE(p->isStarted());
    const std::vector<uint16_t>& ids = AllUserParams::parameterIds();
    for (int i = 0; i < 35; ++i) EXPECT_EQ(p->hostParameters()[static_cast<size_t>(i)]->parameterId(), ids[static_cast<size_t>(i)]);
}

TEST(ProcessorState, TheChunkHoldsThirtyTwoProgramArchives) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    const juce::MemoryBlock state = stateOf(*p);
    // Stops here on a short chunk, since the comparison and the walk below read past the header.
    ASSERT_GT(state.getSize(), 20u);
    // These bytes open the saved format. If they change, chunks saved earlier no longer begin the
    // same way.
    const unsigned char head[] = {0xA0, 0x98, 0x13, 0xFE, 0x02, 0x00, 0x00, 0x00, 0x48, 0x38, 0x12, 0x00};
    EXPECT_EQ(std::memcmp(state.getData(), head, sizeof head), 0);
    // 20 bytes of header, then 32 chunks of tag, length and archive.
    size_t at = 20;
    int programs = 0;
    // Goes on only while a whole tag and length are left to read, so word() stays within the
    // block.
    while (at + 8 <= state.getSize()) {
        EXPECT_EQ(word(state, at), 0x38563811u);
        // The length counts the archive alone, without the 8 bytes of tag and length. An archive
        // of 100 bytes at offset 20 puts the next chunk at 128.
        at += 8 + word(state, at + 4);
        ++programs;
    }
    EXPECT_EQ(programs, 32);
    // The last archive must end exactly at the end of the state. Spare bytes or a length that
    // reaches too far both fail here.
    EXPECT_EQ(at, state.getSize());
}

TEST(ProcessorState, AFreshInstanceRestoresProgramsAndTheLivePreset) {
    ProcessorWorld world;
    auto first = world.makeProcessor();
    const int sound = soundParameterIndex(*first);
    // The name has characters of two and three bytes in UTF-8, so a save that keeps only ASCII
    // would show.
    first->changeProgramName(3, juce::String::fromUTF8("Flügel \xe2\x99\xaa"));
    first->hostParameters()[static_cast<size_t>(sound)]->setValueNotifyingHost(0.25f);
    // Read back instead of assuming 0.25, so the comparison is with the value the parameter really
    // took.
    const float stored = first->hostParameters()[static_cast<size_t>(sound)]->getValue();
    const juce::MemoryBlock state = stateOf(*first);
    // The first instance is gone before the second is made, so the name and the value can reach it
    // only through the chunk.
    first.reset();

    auto second = world.makeProcessor();
    second->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(second->getProgramName(3), juce::String::fromUTF8("Flügel \xe2\x99\xaa"));
    EXPECT_NEAR(second->hostParameters()[static_cast<size_t>(sound)]->getValue(), stored, 1e-4f);
    // Saving straight after a restore must give the same bytes, so loading and saving a project
    // does not alter it.
    EXPECT_EQ(stateOf(*second), state);
}

TEST(ProcessorState, ADamagedChunkChangesNothingAndIsReported) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    p->changeProgramName(0, "Before");
    const juce::MemoryBlock good = stateOf(*p);
    // Without its last 7 bytes the chunk breaks off in the last program, after the earlier ones
    // could already have been read.
    juce::MemoryBlock cut(good.getData(), good.getSize() - 7);
    // Renamed after the save, so a restore that applied the first program before finding the
    // damage would bring "Before" back.
    p->changeProgramName(0, "After");
    test::WarningCapture warnings;
    EXPECT_FALSE(p->restoreState(cut.getData(), static_cast<int>(cut.getSize()), -1));
    EXPECT_FALSE(p->restoreState(nullptr, 0, -1));
    // One warning for the cut chunk and one for the null chunk of size 0.
    EXPECT_EQ(warnings.count("cannot be read"), 2);
    EXPECT_EQ(p->getProgramName(0), "After");
}

TEST(ProcessorState, ADisabledInstanceSavesTheRestoredChunkUnchanged) {
    ProcessorWorld world;
    juce::MemoryBlock state;
    {
        // This instance lives only inside the braces, so it is destroyed before the shared library
        // setup is replaced below.
        auto usable = world.makeProcessor();
        usable->changeProgramName(2, "Kept");
        state = stateOf(*usable);
    }
    PresetLibrarySetup missing;
    missing.builtInFiles = {"builtin_presets_missing.dat"};
    PresetsManagerSharedData::setSetup(missing);
    auto disabled = world.makeProcessor();
    disabled->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_FALSE(disabled->engineOwner().usable());
    // An instance that cannot use the programs must still hand back what it was given, or saving
    // the project would lose the player's sounds.
    EXPECT_EQ(stateOf(*disabled), state);
}

TEST(ProcessorPrograms, EditsStayInTheirSlotAcrossProgramChanges) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    const int sound = soundParameterIndex(*p);
    HostParameter& parameter = *p->hostParameters()[static_cast<size_t>(sound)];
    p->setCurrentProgram(5);
    parameter.setValueNotifyingHost(0.75f);
    const float edited = parameter.getValue();
    // Leaving the slot and returning makes the value come from the slot itself, not from what the
    // parameter last held.
    p->setCurrentProgram(0);
    p->setCurrentProgram(5);
    EXPECT_EQ(p->getCurrentProgram(), 5);
    EXPECT_NEAR(parameter.getValue(), edited, 1e-4f);
    // Programs run from 0 to 31. A number just outside either end is ignored and program 5 stays
    // chosen.
    p->setCurrentProgram(32);
    p->setCurrentProgram(-1);
    EXPECT_EQ(p->getCurrentProgram(), 5);
    EXPECT_EQ(p->getProgramName(32), "");
}

TEST(ProcessorPrograms, RenamesTakeOneToAHundredBytes) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    const juce::String hundred = juce::String::repeatedString("a", 100);
    p->changeProgramName(7, hundred);
    EXPECT_EQ(p->getProgramName(7), hundred);
    // At 101 bytes the new name is refused as a whole, not cut to fit, so the old one stays.
    p->changeProgramName(7, hundred + "b");
    EXPECT_EQ(p->getProgramName(7), hundred);
    // A host that shows 24 characters hands back the cut name.
    const juce::String thirty = "Concert Grand in the hall";  // 25 characters
    p->changeProgramName(7, thirty + "s.");
    // Sends "Concert Grand in the hal", the first 24 characters of the stored 27. It must be taken
    // as the shortened old name and not as a rename, or the end of the name would be lost.
    p->changeProgramName(7, thirty.substring(0, 24).trimEnd());
    EXPECT_EQ(p->getProgramName(7), thirty + "s.");
}

TEST(ProcessorTimer, ASoundParameterIsRebuiltAtTheNextTickAPedalIsNot) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    p->prepareToPlay(44100.0, 256);
    const auto submitted = [&] { return p->engineOwner().engine()->updateState().submittedGeneration.load(); };
    const std::vector<uint16_t>& ids = AllUserParams::parameterIds();
    const size_t sustain = static_cast<size_t>(std::find(ids.begin(), ids.end(), uint16_t{1}) - ids.begin());
    // If the id is not found, find() gives the end of the list and the index equals its size,
    // which must not be used below.
    ASSERT_LT(sustain, ids.size());
    // This tick clears work left over from the start, so the count taken next moves only for the
    // writes that follow.
    p->timerCallback();
    const int before = submitted();
    p->hostParameters()[sustain]->setValueNotifyingHost(1.0f);
    p->timerCallback();
    EXPECT_EQ(submitted(), before);
    p->hostParameters()[static_cast<size_t>(soundParameterIndex(*p))]->setValueNotifyingHost(0.2f);
    EXPECT_EQ(submitted(), before);  // the host's write rebuilds nothing itself
    p->timerCallback();
    // Exactly one more: the pedal write before it added nothing, and the sound write is submitted
    // once.
    EXPECT_EQ(submitted(), before + 1);
}

// Counts what the MIDI input emits, as the filter sees it.
struct MidiCounter : public sigslot::HasSlots {
    void onMessage(const MidiMsg&, unsigned) { ++count; }
    int count = 0;
};

TEST(ProcessorMidi, TwoThousandEventsReachTheFilterAndTheFirst1024TheEditorList) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    p->prepareToPlay(44100.0, 512);
    MidiCounter counter;
    p->engineOwner().midiInput()->connect(&counter, &MidiCounter::onMessage);
    juce::MidiBuffer midi;
    // The remainder keeps each position inside the 512-sample block and each controller value
    // within 0 to 127.
    for (int i = 0; i < 2000; ++i) midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, i % 128), i % 512);
    juce::AudioBuffer<float> buffer(2, 512);
    p->processBlock(buffer, midi);
    EXPECT_EQ(counter.count, 2000);
    // The editor's list fills up and drops the other 976 events, while the filter still gets all
    // 2000.
    EXPECT_EQ(p->engineOwner().blackboard()->take().size(), RtBlackboard::kCapacity);
}

struct OfflineCase {
    int frames;
    int blocks;
    int timerRuns;
};

class ProcessorOffline : public ::testing::TestWithParam<OfflineCase> {};

TEST_P(ProcessorOffline, TheTimerWorkRunsOnceMoreThanTenMillisecondsWereRendered) {
    const OfflineCase c = GetParam();
    ProcessorWorld world;
    auto p = world.makeProcessor();
    p->setNonRealtime(true);
    p->prepareToPlay(44100.0, c.frames);
    EXPECT_TRUE(p->isOffline());
    juce::AudioBuffer<float> buffer(2, c.frames);
    juce::MidiBuffer midi;
    // Only the difference counts, because preparing may already have run the timer work.
    const int before = p->timerWorkRuns();
    for (int b = 0; b < c.blocks; ++b) p->processBlock(buffer, midi);
    // Ten milliseconds are 441 samples at 44100 Hz. Blocks of 64 pass that at the seventh (448
    // samples), so eight of them give one run.
    EXPECT_EQ(p->timerWorkRuns() - before, c.timerRuns);
}

TEST(ProcessorOfflineRebuild, TheTimerWorkRebuildsOnlyWhatChangedSincePrepareToPlay) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    p->setNonRealtime(true);
    p->setCurrentProgram(3);  // chosen before the render, as a host does
    p->prepareToPlay(44100.0, 512);
    const auto submitted = [&] { return p->engineOwner().engine()->updateState().submittedGeneration.load(); };
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    const auto render = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) p->processBlock(buffer, midi);
    };
    const int prepared = submitted();
    const int runs = p->timerWorkRuns();
    render(4);
    // Shows that the timer work did run in these four blocks. Without this, the unchanged count
    // below would prove nothing.
    EXPECT_GT(p->timerWorkRuns(), runs);
    EXPECT_EQ(submitted(), prepared);
    HostParameter& sound = *p->hostParameters()[static_cast<size_t>(soundParameterIndex(*p))];
    sound.setValueNotifyingHost(0.9f);
    render(2);
    // Both blocks are longer than 10 ms, so the timer work runs twice, yet the one changed value
    // is submitted once.
    EXPECT_EQ(submitted(), prepared + 1);
    // A value moved and moved back before the next tick changes nothing.
    sound.setValueNotifyingHost(0.1f);
    // The value is back at 0.9, which has already been submitted, before any block is rendered.
    sound.setValueNotifyingHost(0.9f);
    render(2);
    EXPECT_EQ(submitted(), prepared + 1);
}

TEST(ProcessorOfflineLock, ARenderWhileTheMessageThreadWaitsForItCarriesTheTimerWorkOn) {
    ProcessorWorld world;
    auto p = world.makeProcessor();
    p->setNonRealtime(true);
    p->prepareToPlay(44100.0, 512);
    const int before = p->timerWorkRuns();
    // The message thread (this one) blocks on the render, as a host that
    // holds its own locks while it waits: the lock is never granted.
    std::thread render([&] {
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 4; ++b) p->processBlock(buffer, midi);
    });
    // This wait keeps the message thread busy until the render ends. A render that insisted on the
    // lock would never finish, and the test would hang.
    render.join();
    EXPECT_EQ(p->timerWorkRuns(), before);
    // On the message thread the carried work runs with the next block.
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    p->processBlock(buffer, midi);
    // Four blocks of 11.6 ms each were due a run, but the carried work is done once and not four
    // times.
    EXPECT_EQ(p->timerWorkRuns(), before + 1);
}

// 256 frames are 5.8 ms: every second block; 512 are 11.6 ms: every block,
// the sum starting again from 0.
INSTANTIATE_TEST_SUITE_P(Blocks, ProcessorOffline,
                         ::testing::Values(OfflineCase{256, 8, 4}, OfflineCase{512, 8, 8}, OfflineCase{64, 8, 1}));

}  // namespace
}  // namespace qndl
