// SPDX-License-Identifier: GPL-3.0-or-later
// What the MIDI filter tests share: an engine that records the events it
// is given (without allocating), a queued action that records its calls,
// and one plug-in instance's worth of MIDI objects over a real-time record.
#pragma once

#include "bas/signals.h"
#include "bas/thread_role.h"
#include "midi/engine_event_sink.h"
#include "midi/host_param_interface.h"
#include "midi/midi_filter.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/param_table.h"
#include "tests/support/recording_engine.h"

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qndl::test {

// The processor's MIDI slot: every decoded message goes to the filter.
class FilterInput : public sigslot::HasSlots {
public:
    explicit FilterInput(MidiMappingFilter& filter) : filter_(filter) {}
    void onMessage(const MidiMsg& message, unsigned offset) { filter_.handleMidiMessage(message, offset); }

private:
    MidiMappingFilter& filter_;
};

// A queued (message-thread) action that records what it was called with.
class RecordingAction : public IMidiMappingAction {
public:
    struct Call {
        MidiMsg message;
        float value;
        unsigned offset;
    };
    explicit RecordingAction(const char* name, std::vector<Call>* calls, bool onAudioThread = false)
        : IMidiMappingAction(onAudioThread), name_(name), calls_(calls) {}
    const char* getName() const override { return name_; }
    void execute(const MidiMsg& message, const MidiMappingActionData&, float value, unsigned offset) noexcept override {
        calls_->push_back(Call{message, value, offset});
    }

private:
    const char* name_;
    std::vector<Call>* calls_;
};

struct MidiInstance {
    ParamTableHolder table;
    Aup record{AupCopy::kRealTime};
    RecordingEngine engine;
    HostParamInterface host{&engine, &record};
    MidiMappingFilter filter{host};

    // Puts the set into the real-time record and lets the filter take it.
    void useSet(const MidiMappingSet& set) {
        {
            AupLock hold(record, aup_level::kLists);
            record.mappingSet().assign(set);
        }
        ScopedThreadRole role(ThreadRole::kMessage);
        filter.syncWithPreset();
    }
    void handle(const MidiMsg& message, unsigned offset = 0) {
        ScopedThreadRole role(ThreadRole::kAudio);
        filter.handleMidiMessage(message, offset);
    }
    void runQueued() {
        ScopedThreadRole role(ThreadRole::kMessage);
        filter.runQueuedActions();
    }
    void registerAction(std::unique_ptr<IMidiMappingAction> action) {
        ScopedThreadRole role(ThreadRole::kMessage);
        filter.registerAction(std::move(action));
    }
    float unitValue(int param) {
        float unit = NAN;
        ParamRef::getUnitValue(ParamRef(static_cast<uint16_t>(param)), &record, &unit);
        return unit;
    }
};

inline MidiMsg controller(int number, int value, int channel = 0) {
    return MidiMsg(MidiMsg::Controller, number, value, 7, channel);
}
inline MidiMsg noteOn(int note, int velocity, int channel = 0) {
    return MidiMsg(MidiMsg::NoteOn, note, velocity, 7, channel);
}
inline MidiMsg noteOff(int note, int channel = 0) { return MidiMsg(MidiMsg::NoteOff, note, 0, 7, channel); }

inline MidiMapping mapping(const std::string& event, const MidiMappingActionData& action) {
    return MidiMapping(MidiMsg::fromString(event), action);
}

inline MidiMappingSet setOf(const std::vector<MidiMapping>& mappings, int channel = -1, int transpose = 0) {
    MidiMappingSet set;
    for (const MidiMapping& m : mappings) set.addMapping(m, false);
    set.setChannel(channel);
    set.setTranspose(transpose);
    return set;
}

}  // namespace qndl::test
