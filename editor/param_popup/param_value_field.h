// SPDX-License-Identifier: GPL-3.0-or-later
// The value field of the parameter pop-up (ModalTextEditorWithMouseWheel):
// a ModalTextEditor that hands each vertical wheel step to its pop-up,
// which steps the row's value; the horizontal increment is ignored.
// Threads: message
//     auto* field = new ModalTextEditorWithMouseWheel(popup);
#pragma once

#include "gui/modal_text_editor.h"

namespace qndl {

class ParamEditPopup;

class ModalTextEditorWithMouseWheel : public ModalTextEditor {
public:
    explicit ModalTextEditorWithMouseWheel(ParamEditPopup* owner) : owner_(owner) {}

    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    ParamEditPopup* owner_;  // not owned
};

}  // namespace qndl
