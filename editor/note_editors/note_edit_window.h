// SPDX-License-Identifier: GPL-3.0-or-later
// The note edit window's content as the editor builds it
// (FineTuneComponent::create). For now an empty, see-through stand-in of
// the "fine_tune" panel's size that keeps its note-edit pair; the note
// editors replace it.
// Threads: message
//     juce::Component* panel = FineTuneComponent::create(pair, &editorLink);
#pragma once

#include "editor/note_edit_pairs.h"
#include "editor/ui_link.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class FineTuneComponent : public juce::Component, public UILink {
public:
    FineTuneComponent(const NoteEditParam& pair, UILink* parent);
    // The content for the pair; the caller owns it.
    static juce::Component* create(const NoteEditParam& pair, UILink* parent);
    const NoteEditParam& pair() const { return pair_; }
    void paramsChanged(const ParamGroupMask&) override {}

private:
    NoteEditParam pair_;
};

}  // namespace qndl
