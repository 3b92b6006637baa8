// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/midi_learn_panel.h"

namespace qndl {

MidiLearnComponent::MidiLearnComponent(UILink* parent, const MidiMappingActionData& action)
    : UILink(parent), action_(action) {
    setSize(240, 120);
}

}  // namespace qndl
