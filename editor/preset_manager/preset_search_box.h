// SPDX-License-Identifier: GPL-3.0-or-later
// The preset manager's search box (ObfSBoxC): the themed "search_box"
// section holding the text field of the name filter at its "editor"
// section; an empty field shows "search". The window listens to the field.
//
// Threads: message
//
//     auto box = std::make_unique<ObfSBoxC>(window.findSection("search_box", false, false), &window);
//     box->editor().setText(filter.nameFilter, false);
#pragma once

#include "gui/modal_text_editor.h"
#include "gui/xui_section.h"

namespace qndl {

class ObfSBoxC : public XUISection {
public:
    ObfSBoxC(const XUIElement& section, juce::TextEditor::Listener* listener);
    ModalTextEditor& editor() { return editor_; }

private:
    ModalTextEditor editor_;
};

}  // namespace qndl
