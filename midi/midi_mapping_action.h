// SPDX-License-Identifier: GPL-3.0-or-later
// The executable side of a mapping action, registered by name with the
// MIDI filter, which owns it once registered.
//
// Threads: audio (no lock, no allocation) for actions that run on the audio
// thread; message for the queued ones.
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
    // actions queued for the message thread).
    virtual void execute(const MidiMsg& message, const MidiMappingActionData& action, float value,
                         unsigned sampleOffset) = 0;

    // True: the filter runs it at once on the audio thread; false: it is
    // queued for the message thread.
    const bool runsOnAudioThread;
};

}  // namespace qndl
