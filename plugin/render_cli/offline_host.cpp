// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/offline_host.h"

#include "bas/thread_role.h"
#include "plugin/render_cli/non_finite_filter.h"
#include "plugin/render_cli/tail_rule.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace qndl {
namespace {

// Zeroes samples that are not finite; returns how many there were and the
// largest magnitude of the block in `peak`.
int64_t silenceBlock(juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float& peak) {
    int64_t count = 0;
    peak = 0.0f;
    for (int c = 0; c < numChannels; ++c) {
        float channelPeak = 0.0f;
        count += silenceNonFinite(buffer.getWritePointer(c), numSamples, channelPeak);
        peak = std::max(peak, channelPeak);
    }
    return count;
}

// The block loop, between prepareToPlay and releaseResources.
bool runBlocks(juce::AudioProcessor& processor, const MidiFileEvents& events, const OfflineHostSettings& settings,
               const RenderBlockWriter& writeBlock, const RenderProgressCallback& progress,
               OfflineRenderResult& result, std::string& error) {
    const int block = settings.blockSize;
    const int numOutputs = processor.getTotalNumOutputChannels();
    // The processor reads its inputs and writes its outputs in the same buffer, so it needs the
    // larger of the two channel counts.
    juce::AudioBuffer<float> buffer(std::max(numOutputs, processor.getTotalNumInputChannels()), block);
    juce::MidiBuffer midi;
    std::vector<int64_t> eventSamples;
    eventSamples.reserve(events.events.size());
    for (const TimedMidiEvent& e : events.events) {
        eventSamples.push_back(eventSample(e.seconds, settings.sampleRate));
    }
    // The event list is in time order, so its last entry is also the latest sample; with no events
    // the tail starts at sample 0.
    const int64_t lastEvent = eventSamples.empty() ? 0 : eventSamples.back();
    TailRule rule(lastEvent, settings.sampleRate, settings.maxTailSeconds);
    size_t next = 0;
    for (int64_t start = 0; !rule.finished(); start += block) {
        midi.clear();
        // `next` carries over from block to block, so each event is handed over once, with an
        // offset from 0 to block - 1. With blocks of 256, an event at sample 300 waits for the
        // block that starts at 256 and gets offset 44.
        for (; next < eventSamples.size() && eventSamples[next] < start + block; ++next) {
            const std::vector<uint8_t>& bytes = events.events[next].bytes;
            midi.addEvent(bytes.data(), static_cast<int>(bytes.size()), static_cast<int>(eventSamples[next] - start));
        }
        // The buffer still holds the output of the previous block, which would otherwise reach the
        // processor as input.
        buffer.clear();
        {
            // Lock and audio role end with this scope, so the writer and the progress callback
            // below run without either.
            const juce::ScopedLock lock(processor.getCallbackLock());
            const ScopedThreadRole audio(ThreadRole::kAudio);
            if (!processor.isSuspended()) {
                processor.processBlock(buffer, midi);
            }
        }
        float blockPeak = 0.0f;
        // Asked again after the call, because the processor may have become suspended meanwhile;
        // its block then counts as silence.
        if (!processor.isSuspended()) {
            result.nonFiniteSamples += silenceBlock(buffer, numOutputs, block, blockPeak);
        } else {
            buffer.clear();
        }
        // The rule looks at the block after the non-finite samples are zeroed, and answers how
        // many samples from its start belong to the render.
        const int keep = rule.consume(buffer.getArrayOfReadPointers(), numOutputs, start, block);
        // blockPeak covers the whole block. When the render ends inside it, the peak is measured
        // again over the kept samples, so that a louder sample past the cut does not count.
        if (keep == block) {
            result.peak = std::max(result.peak, blockPeak);
        } else {
            for (int c = 0; c < numOutputs && keep > 0; ++c) {
                result.peak = std::max(result.peak, buffer.getMagnitude(c, 0, keep));
            }
        }
        // When nothing of the block is kept, the writer is not called.
        if (keep > 0 && !writeBlock(buffer.getArrayOfReadPointers(), keep, error)) {
            return false;
        }
        if (progress && !progress(static_cast<double>(start + keep) / settings.sampleRate,
                                  static_cast<double>(lastEvent) / settings.sampleRate)) {
            error = "interrupted";
            return false;
        }
    }
    // Reached only when the rule ends the render; after a failure or a stop the length stays at
    // the 0 set by renderOffline.
    result.samples = rule.endSample();
    return true;
}

}  // namespace

// Tries the two layouts in turn and sets `chosen` only when one is accepted; on failure `chosen`
// keeps its old value.
bool setOutputLayout(juce::AudioProcessor& processor, int channels, juce::AudioChannelSet& chosen,
                     std::string& error) {
    const juce::AudioChannelSet candidates[] = {juce::AudioChannelSet::canonicalChannelSet(channels),
                                                juce::AudioChannelSet::discreteChannels(channels)};
    for (const juce::AudioChannelSet& set : candidates) {
        // Fetched anew for each candidate, so that the number of buses matches what the processor
        // has now; only their channel sets are replaced.
        juce::AudioProcessor::BusesLayout layout = processor.getBusesLayout();
        if (layout.outputBuses.isEmpty()) {
            break;
        }
        for (juce::AudioChannelSet& in : layout.inputBuses) {
            in = juce::AudioChannelSet::disabled();
        }
        for (int b = 1; b < layout.outputBuses.size(); ++b) {
            layout.outputBuses.getReference(b) = juce::AudioChannelSet::disabled();
        }
        layout.outputBuses.getReference(0) = set;
        if (processor.setBusesLayout(layout) && processor.getTotalNumOutputChannels() == channels) {
            chosen = set;
            return true;
        }
    }
    error = "the instrument does not offer " + std::to_string(channels) + " output channels";
    return false;
}

// Resets the result, prepares the processor and leaves the blocks to runBlocks. A std::exception
// becomes an error text here instead of passing to the caller.
bool renderOffline(juce::AudioProcessor& processor, const MidiFileEvents& events, const OfflineHostSettings& settings,
                   const RenderBlockWriter& writeBlock, const RenderProgressCallback& progress,
                   OfflineRenderResult& result, std::string& error) {
    result = OfflineRenderResult();
    processor.setNonRealtime(true);
    // Passes the channel counts already in force, so the layout chosen before this call keeps its
    // size and the sample rate and block size are what is new.
    processor.setPlayConfigDetails(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels(),
                                   settings.sampleRate, settings.blockSize);
    bool ok = false;
    try {
        processor.prepareToPlay(settings.sampleRate, settings.blockSize);
    } catch (const std::exception& e) {
        error = std::string("the instrument could not start: ") + e.what();
        return false;
    }
    try {
        ok = runBlocks(processor, events, settings, writeBlock, progress, result, error);
    } catch (const std::exception& e) {
        error = std::string("the instrument failed while rendering: ") + e.what();
    }
    // Runs after a finished render, after a stop or write failure, and after an exception caught
    // above, since none of these returns early from this function.
    processor.releaseResources();
    return ok;
}

}  // namespace qndl
