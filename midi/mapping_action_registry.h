// SPDX-License-Identifier: GPL-3.0-or-later
// The registry of executable mapping actions by name
// (`MidiMappingActionRegistry`), and the one action that runs on the audio
// thread, "SetParameter" (`ParameterChangeAction`).
//
// The registry owns its actions. Registering a name again replaces the
// action and hands the old one back, so its owner decides when it is safe
// to free it.
//
// Threads: message; audio (no lock, no allocation)
// The registry is changed on the message thread under the MIDI filter's
// mutex; ParameterChangeAction::execute runs on the audio thread.
#pragma once

#include "midi/midi_mapping_action.h"

#include <map>
#include <memory>
#include <string>

namespace qndl {

class HostParamInterface;

class MidiMappingActionRegistry {
public:
    // Files the action under its name; returns the one it replaced (null
    // when the name was free). A null action is a broken invariant.
    std::unique_ptr<IMidiMappingAction> add(std::unique_ptr<IMidiMappingAction> action);
    // The action registered under the name, or null.
    IMidiMappingAction* find(const std::string& name) const;
    size_t size() const { return actions_.size(); }

private:
    std::map<std::string, std::unique_ptr<IMidiMappingAction>, std::less<>> actions_;
};

// "SetParameter": the action's parameter at min + (max - min) x value, with
// the message's channel (255, no channel, as -1) and sample offset.
class ParameterChangeAction : public IMidiMappingAction {
public:
    static constexpr const char* kName = "SetParameter";

    explicit ParameterChangeAction(HostParamInterface& host) : IMidiMappingAction(true), host_(host) {}

    const char* getName() const override { return kName; }
    void execute(const MidiMsg& message, const MidiMappingActionData& action, float value,
                 unsigned sampleOffset) noexcept override;

private:
    HostParamInterface& host_;
};

}  // namespace qndl
