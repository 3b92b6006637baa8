// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modal_text_editor.h"

#include "gui/guard_word.h"

namespace qndl {

// Lifts a text editor out of its parent into a temporary desktop window while it has keyboard
// focus, and puts it back when focus goes. focusGained() records the parent and bounds that
// focusLost() restores before telling the listener.
ModalTextEditor::ModalTextEditor() : juce::TextEditor(juce::String(), 0) {
    setSelectAllWhenFocused(true);
    setOpaque(true);
    setAlwaysOnTop(true);
}

ModalTextEditor::~ModalTextEditor() {
    listener_ = nullptr;
    checkGuardWord(kAlive, guard_);
    guard_ = kDead;
}

void ModalTextEditor::focusGained(FocusChangeType cause) {
    checkGuardWord(kAlive, guard_);
    if (!isOnDesktop()) {
        postCommandMessage(kFloatCommand);
        // Read before addToDesktop(), while the bounds are still relative to the parent.
        savedBounds_ = getBounds();
        savedParent_ = SafeComponentPtr(getParentComponent());
        hasSavedParent_ = getParentComponent() != nullptr;
        setVisible(false);
        // Keeps the place on the screen and leaves the parent.
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
        grabKeyboardFocus();
    }
    juce::TextEditor::focusGained(cause);
}

void ModalTextEditor::focusLost(FocusChangeType cause) {
    checkGuardWord(kAlive, guard_);
    if (isOnDesktop() && hasSavedParent_) {
        if (juce::Component* parent = savedParent_.get()) {
            parent->addAndMakeVisible(this);  // leaves the desktop
            toFront(false);
            // Set after re-parenting, because the saved bounds only make sense inside the parent.
            setBounds(savedBounds_);
        } else {
            removeFromDesktop();  // its dialog went meanwhile: nowhere to go back to
        }
        hasSavedParent_ = false;
        setCaretPosition(0);
        setHighlightedRegion({});
        // The listener must not delete the editor here, as the base class handler still runs on it
        // afterwards.
        if (listener_ != nullptr) listener_->modalTextEditorClosed(this);
    }
    juce::TextEditor::focusLost(cause);
}

}  // namespace qndl
