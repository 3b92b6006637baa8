// SPDX-License-Identifier: GPL-3.0-or-later
// The offline host: drives any juce::AudioProcessor through a MIDI file
// the way a host renders offline. The calls, in order:
//   setBusesLayout (main output of 2 or 5 channels, no inputs, no side
//   buses), setNonRealtime(true), setPlayConfigDetails, prepareToPlay,
//   then processBlock for every block (under the processor's callback
//   lock, on a thread marked as the audio thread, with the MIDI events of
//   the block at their sample offsets and silent inputs), releaseResources.
// Every block has the full block size; the render ends where TailRule
// says, so only the samples up to that point reach the writer.
//
// Units: sample rate in Hz, block size in samples, tail in seconds.
// Threads: message
// The caller is the host's message thread; processBlock runs on the same
// thread under the audio role.
//
// Failure: a processor that refuses the layout, a writer that fails, a
// processor that throws, or a progress callback that says stop gives false
// with an error text; releaseResources
// has then still been called once prepareToPlay was.
//
//   juce::AudioChannelSet layout;
//   if (!setOutputLayout(processor, 2, layout, error)) ...
//   renderOffline(processor, events, settings, writeBlock, progress, result, error);
#pragma once

#include "plugin/render_tail.h"
#include "plugin/render_cli/midi_file_events.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <string>

namespace qndl {

struct OfflineHostSettings {
    double sampleRate = 44100.0;
    int blockSize = 256;
    double maxTailSeconds = kLongestTailSeconds;
};

// Takes `numSamples` samples of each output channel; false with an error
// text when they could not be written.
using RenderBlockWriter = std::function<bool(const float* const* channels, int numSamples, std::string& error)>;
// Told after every block: seconds rendered so far and the time of the last
// event (the tail comes after it). Returning false stops the render (it
// then fails with "interrupted").
using RenderProgressCallback = std::function<bool(double renderedSeconds, double lastEventSeconds)>;

struct OfflineRenderResult {
    int64_t samples = 0;            // length of the render
    int64_t nonFiniteSamples = 0;   // output samples that were NaN or infinite, written as 0
    float peak = 0.0f;              // the largest magnitude written
};

// Gives the processor a main output of `channels` channels (the usual
// layout for that count, else discrete channels), no inputs and no other
// buses. False with an error text when it accepts neither.
[[nodiscard]] bool setOutputLayout(juce::AudioProcessor& processor, int channels, juce::AudioChannelSet& chosen,
                                   std::string& error);

// Renders the events through the processor, whose layout is already set.
[[nodiscard]] bool renderOffline(juce::AudioProcessor& processor, const MidiFileEvents& events,
                                 const OfflineHostSettings& settings, const RenderBlockWriter& writeBlock,
                                 const RenderProgressCallback& progress, OfflineRenderResult& result,
                                 std::string& error);

}  // namespace qndl
