// SPDX-License-Identifier: GPL-3.0-or-later
// What the parameter-bound widgets share: how a click's modifier keys are
// read (ctrl: MIDI learn, right button: the parameter pop-up, alt: revert;
// the first that matches wins), the MIDI mapping that drives a parameter,
// and the one-entry request of the parameter pop-up.
//
// Threads: message
//
//     switch (paramClickOf(e.mods)) { case ParamClick::kMidiLearn: ...; }
#pragma once

#include "midi/mapping_action_data.h"
#include "midi/midi_message.h"
#include "params/table/param_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class Aup;
struct ParamEditPopupRequest;

enum class ParamClick { kPlain, kMidiLearn, kPopup, kRevert };

// ctrl (JUCE's command key here) first, then the pop-up click (the right
// button), then alt.
ParamClick paramClickOf(const juce::ModifierKeys& mods);

// The action MIDI learn starts for a parameter: set it over 0..1.
MidiMappingActionData midiLearnActionFor(const ParamRef& param);

// Under level 1 of the record: the event pattern and action of the mapping
// that sets the parameter; a default pattern and a cleared action when no
// mapping (or no set) has it.
void readParamMidiMapping(const Aup& aup, const ParamRef& param, MidiMsg& event, MidiMappingActionData& action);

// A pop-up request with an empty title anchored on the component, with one
// entry: empty label, the key, the note-edit curve key (empty for none),
// the randomisation offer as given and MIDI learn offered.
ParamEditPopupRequest singleParamPopupRequest(juce::Component* anchor, const ParamRef& param,
                                              const ParamRef& curveKey, bool offerRandomise);

}  // namespace qndl
