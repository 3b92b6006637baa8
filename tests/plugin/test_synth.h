// SPDX-License-Identifier: GPL-3.0-or-later
// TestSynth: a small deterministic instrument for the host tests, a plain
// juce::AudioProcessor. Each note-on starts a sine voice (equal-tempered,
// A4 = 440 Hz) at 0.2 x velocity / 127 x the program's gain, decaying with
// a 1.5 s time constant while held and 0.05 s after its note-off; up to 16
// voices, the oldest stolen. The main output takes 1 to maxChannels
// channels, no inputs; channel c carries the voices' sum x 1 / (c + 1).
// Three programs: "Warm" (gain 1), "Bright" (gain 0.5, second harmonic)
// and "Soft Pad" (gain 0.25).
//
// It records what the host did: the non-real-time flag at prepareToPlay,
// the rate and block size, prepare and release counts, every MIDI event's
// absolute sample position, the current program at prepareToPlay, and
// every chunk given to setCurrentProgramStateInformation. `onBlock`, when
// set, runs at the start of every processBlock.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qndl::test {

class TestSynth : public juce::AudioProcessor {
public:
    struct Record;
    // With `shared`, the record lives there (and outlasts the processor).
    explicit TestSynth(int maxChannels = 5, Record* shared = nullptr);

    struct Record {
        bool nonRealtimeAtPrepare = false;
        double sampleRate = 0.0;
        int blockSize = 0;
        int prepares = 0;
        int releases = 0;
        int programAtPrepare = -1;
        int maxBlockSeen = 0;
        std::vector<int64_t> eventSamples;
        std::vector<std::vector<uint8_t>> eventBytes;
        std::vector<std::vector<uint8_t>> programChunks;
    };
    Record& record;
    std::function<void(int numSamples)> onBlock;

    // Output samples made so far since prepareToPlay.
    int64_t position() const { return position_; }

    const juce::String getName() const override { return "Test Synth"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 3; }
    int getCurrentProgram() override { return program_; }
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
    void setCurrentProgramStateInformation(const void* data, int size) override;

private:
    struct Voice {
        int note = -1;
        double phase = 0.0;
        double increment = 0.0;
        double level = 0.0;
        double decay = 1.0;
        uint64_t age = 0;
    };
    void noteOn(int note, int velocity);
    void noteOff(int note);
    void render(float* mono, int numSamples);

    Record ownRecord_;
    int maxChannels_;
    int program_ = 0;
    double rate_ = 44100.0;
    int64_t position_ = 0;
    uint64_t starts_ = 0;
    std::array<Voice, 16> voices_{};
    std::vector<float> mono_;
};

}  // namespace qndl::test
