// SPDX-License-Identifier: GPL-3.0-or-later
// The executable side of a mapping action (`IMidiMappingAction`),
// registered by name with the MIDI filter, which owns it once registered.
//
// Threads: audio (no lock, no allocation); message
// Actions with runsOnAudioThread run on the audio thread, the others on the
// message thread.
#pragma once

#include "midi/mapping_action_data.h"
#include "midi/midi_message.h"

namespace qndl {

class IMidiMappingAction {
public:
    explicit IMidiMappingAction(bool runsOnAudioThread) : runsOnAudioThread(runsOnAudioThread) {}
    virtual ~IMidiMappingAction() = default;
    IMidiMappingAction(const IMidiMappingAction&) = delete;
    IMidiMappingAction& operator=(const IMidiMappingAction&) = delete;

    // The action name under which it is registered.
    virtual const char* getName() const = 0;
    // Runs the action for a matched message; value is the normalised
    // message value, sampleOffset its place in the host block (0 for
    // actions queued for the message thread). Actions that run on the
    // audio thread allocate nothing and wait on no lock; no action throws
    // (a failure is its own to report).
    virtual void execute(const MidiMsg& message, const MidiMappingActionData& action, float value,
                         unsigned sampleOffset) noexcept = 0;

    // True: the filter runs it at once on the audio thread; false: it is
    // queued for the message thread.
    const bool runsOnAudioThread;
};

}  // namespace qndl
