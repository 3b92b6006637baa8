// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/plugin/test_synth.h"

#include <algorithm>
#include <cmath>

namespace qndl::test {
namespace {

// Mixes the sounding voices into a mono buffer in stretches between MIDI events, then copies that
// to the output channels at falling gains. A note therefore starts at its own sample however the
// host cuts its blocks. prepareToPlay has to come before the first block, as it sets the rate from
// which note-ons work out pitch and decay. What the host does is logged in the record along the
// way.
constexpr double kHeldSeconds = 1.5;
constexpr double kReleaseSeconds = 0.05;
constexpr double kTwoPi = 6.283185307179586;

struct ProgramSound {
    const char* name;
    double gain;
    double secondHarmonic;
};
// Indexed by the program number, so the length has to agree with getNumPrograms. The harmonic is
// relative to the voice's level.
constexpr ProgramSound kPrograms[] = {{"Warm", 1.0, 0.0}, {"Bright", 0.5, 0.5}, {"Soft Pad", 0.25, 0.0}};

}  // namespace

TestSynth::TestSynth(int maxChannels, Record* shared)
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      record(shared != nullptr ? *shared : ownRecord_),
      maxChannels_(maxChannels) {}

bool TestSynth::isBusesLayoutSupported(const BusesLayout& layouts) const {
    const int outputs = layouts.getMainOutputChannels();
    return layouts.getMainInputChannels() == 0 && outputs >= 1 && outputs <= maxChannels_;
}

// Voices and position start afresh, but the record's counts and event lists carry on over repeated
// prepares.
void TestSynth::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) {
    record.nonRealtimeAtPrepare = isNonRealtime();
    record.sampleRate = sampleRate;
    record.blockSize = maximumExpectedSamplesPerBlock;
    record.programAtPrepare = program_;
    ++record.prepares;
    rate_ = sampleRate;
    position_ = 0;
    voices_ = {};
    mono_.assign(static_cast<size_t>(maximumExpectedSamplesPerBlock), 0.0f);
}

void TestSynth::releaseResources() { ++record.releases; }

// An index out of range leaves the program as it was. Notes already sounding keep their level but
// take the new program's second harmonic at the next render.
void TestSynth::setCurrentProgram(int index) {
    if (index >= 0 && index < getNumPrograms()) {
        program_ = index;
    }
}

const juce::String TestSynth::getProgramName(int index) {
    return index >= 0 && index < getNumPrograms() ? juce::String(kPrograms[index].name) : juce::String();
}

void TestSynth::setCurrentProgramStateInformation(const void* data, int size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    record.programChunks.emplace_back(bytes, bytes + size);
}

// Takes the first free voice, or else the one with the lowest start number. A repeated note gets a
// second voice.
void TestSynth::noteOn(int note, int velocity) {
    Voice* voice = &voices_[0];
    for (Voice& v : voices_) {
        if (v.note < 0) {
            voice = &v;
            break;
        }
        if (v.age < voice->age) {
            voice = &v;
        }
    }
    voice->note = note;
    voice->phase = 0.0;
    voice->increment = kTwoPi * 440.0 * std::pow(2.0, (note - 69) / 12.0) / rate_;
    voice->level = 0.2 * velocity / 127.0 * kPrograms[program_].gain;
    // The factor for one sample: at 44100 Hz the level falls to 1/e after 66150 samples.
    voice->decay = std::exp(-1.0 / (kHeldSeconds * rate_));
    voice->age = ++starts_;
}

void TestSynth::noteOff(int note) {
    for (Voice& v : voices_) {
        // A larger factor means a slower decay, so this picks the voices still held, including
        // several on one note. The level itself is untouched and the sound does not jump.
        if (v.note == note && v.decay > std::exp(-1.0 / (kReleaseSeconds * rate_))) {
            v.decay = std::exp(-1.0 / (kReleaseSeconds * rate_));
        }
    }
}

void TestSynth::render(float* mono, int numSamples) {
    const double second = kPrograms[program_].secondHarmonic;
    for (Voice& v : voices_) {
        if (v.note < 0) {
            continue;
        }
        for (int i = 0; i < numSamples && v.note >= 0; ++i) {
            mono[i] += static_cast<float>(v.level * (std::sin(v.phase) + second * std::sin(2.0 * v.phase)));
            // Wrapping by a full turn keeps the phase small, and the second harmonic stays
            // continuous because it wraps by two turns.
            v.phase = std::fmod(v.phase + v.increment, kTwoPi);
            v.level *= v.decay;
            // From a level of 0.2 this takes about 19 time constants, near 29 s held or 1 s
            // released, and then frees the voice.
            if (v.level < 1e-9) {
                v.note = -1;  // sample by sample, so blocks never change the sound
            }
        }
    }
}

void TestSynth::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    if (onBlock) {
        onBlock(buffer.getNumSamples());
    }
    const int n = buffer.getNumSamples();
    if (mono_.size() < static_cast<size_t>(n)) {
        mono_.resize(static_cast<size_t>(n));
    }
    record.maxBlockSeen = std::max(record.maxBlockSeen, n);
    std::fill(mono_.begin(), mono_.begin() + n, 0.0f);
    int done = 0;
    for (const juce::MidiMessageMetadata event : midi) {
        // The clamp keeps each stretch inside the block. With 256 samples and events at 64 and
        // 200, the stretches are 0 to 64, 64 to 200 and 200 to 256.
        const int at = std::clamp(event.samplePosition, 0, n);
        render(mono_.data() + done, at - done);
        done = at;
        record.eventSamples.push_back(position_ + event.samplePosition);
        record.eventBytes.emplace_back(event.data, event.data + event.numBytes);
        const juce::MidiMessage m = event.getMessage();
        // JUCE counts a note-on with velocity 0 as a note-off, so it goes to the other branch.
        if (m.isNoteOn()) {
            noteOn(m.getNoteNumber(), m.getVelocity());
        } else if (m.isNoteOff()) {
            noteOff(m.getNoteNumber());
        }
    }
    render(mono_.data() + done, n - done);
    for (int c = 0; c < buffer.getNumChannels(); ++c) {
        float* out = buffer.getWritePointer(c);
        const float gain = 1.0f / static_cast<float>(c + 1);
        for (int i = 0; i < n; ++i) {
            out[i] = mono_[static_cast<size_t>(i)] * gain;
        }
    }
    // Moved on only after the events, whose recorded positions count from the block's start.
    position_ += n;
}

}  // namespace qndl::test
