// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/note_edit_window.h"

#include "editor/main_window/panel_size.h"

namespace qndl {

FineTuneComponent::FineTuneComponent(const NoteEditParam& pair, UILink* parent) : UILink(parent), pair_(pair) {
    setBounds(layoutSize(parent, {"main", "fine_tune"}, {0, 0, 624, 206}));
    // Nothing of its own to show or click yet: the main window stays usable.
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(true);
}

juce::Component* FineTuneComponent::create(const NoteEditParam& pair, UILink* parent) {
    return new FineTuneComponent(pair, parent);
}

}  // namespace qndl
