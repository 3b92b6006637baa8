// SPDX-License-Identifier: GPL-3.0-or-later
// The text field of the editor's dialogs and lists (ModalTextEditor) and
// the interface told when it settles back (ModalTextEditorListener).
// While it has the keyboard focus the field leaves its parent and floats
// as a temporary desktop window at the same place on the screen, above
// everything, with its whole text selected; when it loses the focus it
// goes back into its parent at its former bounds with no selection and
// tells its listener once. A parent that died meanwhile leaves the field
// off the desktop, without parent, and the listener is told all the same.
// Threads: message
// Failure: a broken guard word ends the process.
//     ModalTextEditor name; name.setListener(this);
//     dialog.addAndMakeVisible(name);
//     void modalTextEditorClosed(ModalTextEditor* e) override { commit(e->getText()); }
#pragma once

#include "gui/safe_component_ptr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace qndl {

class ModalTextEditor;

class ModalTextEditorListener {
public:
    virtual void modalTextEditorClosed(ModalTextEditor* editor) = 0;
    virtual ~ModalTextEditorListener() = default;
};

class ModalTextEditor : public juce::TextEditor {
public:
    // The command posted to itself when it starts floating; the text
    // editor's own handler passes it by, so it changes nothing.
    static constexpr int kFloatCommand = 0x13244566;

    ModalTextEditor();
    ~ModalTextEditor() override;

    void setListener(ModalTextEditorListener* listener) { listener_ = listener; }
    bool isFloating() const { return isOnDesktop(); }

    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;

private:
    static constexpr uint32_t kAlive = 0x22883344u;
    static constexpr uint32_t kDead = 0xdd883344u;

    uint32_t guard_ = kAlive;
    SafeComponentPtr savedParent_;
    bool hasSavedParent_ = false;
    juce::Rectangle<int> savedBounds_;
    ModalTextEditorListener* listener_ = nullptr;
};

}  // namespace qndl
