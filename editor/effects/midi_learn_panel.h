// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI-learn panel (MidiLearnComponent) for one mapping action, shown
// in a pseudo-modal holder over the editor. For now an empty stand-in that
// keeps its action; the MIDI-learn panel replaces it.
// Threads: message
//     auto* panel = new MidiLearnComponent(&editorLink, action);
#pragma once

#include "editor/ui_link.h"
#include "midi/mapping_action_data.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class MidiLearnComponent : public juce::Component, public UILink {
public:
    MidiLearnComponent(UILink* parent, const MidiMappingActionData& action);
    const MidiMappingActionData& action() const { return action_; }
    void paramsChanged(const ParamGroupMask&) override {}

private:
    MidiMappingActionData action_;
};

}  // namespace qndl
