// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI mapping filter (`MidiMappingFilter`): stands between the decoded
// MIDI input and the engine. Every rule of the active mapping set that
// matches a message fires its action, at once on the audio thread or
// queued for the message thread; a message that matches no rule reaches the
// engine when it is a note on, a note off or one of the three off messages,
// after the set's transpose and channel filter. Every other message is
// dropped.
//
// Values: a mapped action gets value / (2^bits - 1) (1.0 for a message of 0
// value bits); a note's velocity reaches the engine as value / 2^bits.
//
// Threads: audio (no lock, no allocation); message
// handleMidiMessage runs on the audio thread, everything else on the
// message thread. The message thread holds the filter's mutex only to
// swap in new rules, take or clear the queue and register an action; the
// audio thread only tries it in real time and drops a message that cannot
// get it (`busyDrops`), so a rebuild never makes it wait.
//
// Failure: a full queue (101 entries) drops further queued matches; mappings
// whose action is not registered are skipped; rules replaced by a rebuild
// or a new registration empty the queue, so no queued entry outlives its
// rule.
//
//     MidiMappingFilter filter(hostParams);       // registers "SetParameter"
//     filter.syncWithPreset();                    // rules from the record's set
//     filter.handleMidiMessage(message, offset);  // audio thread
#pragma once

#include "bas/mutex.h"
#include "midi/mapping_action_registry.h"
#include "midi/mapping_set.h"
#include "midi/midi_message.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace qndl {

class Aup;
class HostParamInterface;
class IEngineEventSink;

struct MidiMappingRule {
    MidiMapping mapping;
    IMidiMappingAction* action = nullptr;
};

class MidiMappingFilter {
public:
    static constexpr unsigned kMaxQueuedActions = 101;

    explicit MidiMappingFilter(HostParamInterface& host);
    ~MidiMappingFilter();
    MidiMappingFilter(const MidiMappingFilter&) = delete;
    MidiMappingFilter& operator=(const MidiMappingFilter&) = delete;

    void handleMidiMessage(const MidiMsg& message, unsigned sampleOffset) noexcept;

    // Runs the queued actions in order with sample offset 0 (and prints the
    // decoder's pending warnings: both run from the processor's timer).
    void runQueuedActions();
    // Drops them (while MIDI learn is active).
    void clearQueuedActions();
    // Takes the real-time record's mapping set when it differs from the
    // filter's copy and rebuilds the rules.
    void syncWithPreset();
    // Takes ownership; replaces an action of the same name (rules using it
    // follow the new one). A mapping whose action is registered later
    // takes effect at the next rebuild.
    void registerAction(std::unique_ptr<IMidiMappingAction> action);
    // Rules, channel filter and transpose from the filter's copy of the set.
    void rebuildRules();

    const MidiMappingSet& currentSet() const { return current_; }
    unsigned queuedCount() const;
    unsigned ruleCount() const;
    // Messages dropped because the filter was busy in real time.
    unsigned busyDrops() const { return busyDrops_.load(std::memory_order_relaxed); }

    static float normalisedValue(const MidiMsg& message) noexcept;
    static float velocityValue(const MidiMsg& message) noexcept;

private:
    struct QueuedMidiAction {
        MidiMsg message;
        unsigned rule = 0;
    };

    bool lockForMessage() noexcept;
    void passToEngine(const MidiMsg& message, unsigned sampleOffset) noexcept;
    void installRules(std::vector<MidiMappingRule>& rules);

    MidiMappingSet current_;
    mutable Mutex mutex_{false, LockRank::kMidiFilter};
    std::vector<MidiMappingRule> rules_;
    int channelFilter_ = -1;
    int transpose_ = 0;
    Aup* realTimeRecord_;
    IEngineEventSink* engine_;
    MidiMappingActionRegistry actions_;
    std::array<QueuedMidiAction, kMaxQueuedActions> queue_{};
    unsigned queued_ = 0;
    // Moves on with every change of the rules or the registry (message
    // thread only).
    unsigned rulesGeneration_ = 0;
    std::atomic<unsigned> busyDrops_{0};
};

}  // namespace qndl
