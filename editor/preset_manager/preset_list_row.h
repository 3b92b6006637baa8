// SPDX-License-Identifier: GPL-3.0-or-later
// One row of the preset manager's list (AvailablePresetsListBoxModel::
// RowComponent), built from the layout's "row0": the preset's name,
// instrument (greyed when not installed), bank and the short text of the
// MIDI event that loads it, and the row's menu button. A plain click loads
// the preset, a right click opens the row menu at the mouse, a ctrl click
// does nothing. A double-click on a user preset's name replaces it by an
// editor: Return renames the preset (the text trimmed; a blank one keeps
// the name) and the file with it, Escape or a click elsewhere keeps it.
//
// Threads: message
//
// The rename starts on a command message posted to the row itself; it is
// dropped when the row was bound to another entry meanwhile. Rebinding
// the row drops an edit in progress.
//
//     auto* row = new AvailablePresetsListBoxModel::RowComponent(model, rowTemplate);
//     row->bind(3);
#pragma once

#include "editor/preset_manager/preset_list_model.h"
#include "gui/modal_text_editor.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class AvailablePresetsListBoxModel::RowComponent : public XUISection,
                                                   public juce::Button::Listener,
                                                   public juce::TextEditor::Listener,
                                                   public ModalTextEditorListener {
public:
    // The command that starts the in-place rename.
    static constexpr int kStartRename = 0x62f3a024;

    RowComponent(AvailablePresetsListBoxModel& model, const XUIElement& rowTemplate);
    ~RowComponent() override;

    // Shows the entry of that row; an edit in progress is dropped.
    void bind(int row);
    int row() const { return row_; }
    AvailablePresetsListBoxModel& model() const { return model_; }

    // Posts the start of the in-place rename to the row.
    void postRenameRequest();
    bool isRenaming() const { return renameEditor_ != nullptr && renameEditor_->isVisible(); }

    juce::Label& nameLabel() { return nameLabel_; }
    juce::Label& bankLabel() { return bankLabel_; }
    juce::Label& instrumentLabel() { return instrumentLabel_; }
    juce::Label& midiLabel() { return midiLabel_; }
    XUIButton& menuButton() { return *menuButton_; }
    ModalTextEditor* renameEditor() const { return renameEditor_.get(); }

    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void handleCommandMessage(int commandId) override;
    void buttonClicked(juce::Button* button) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void modalTextEditorClosed(ModalTextEditor* editor) override;

private:
    void startRename();
    void endRename();

    AvailablePresetsListBoxModel& model_;
    juce::Label nameLabel_;
    juce::Label bankLabel_;
    juce::Label instrumentLabel_;
    juce::Label midiLabel_;
    std::unique_ptr<ModalTextEditor> renameEditor_;
    std::unique_ptr<XUIButton> menuButton_;
    int row_ = -1;
    int bindings_ = 0;        // counts bind() calls
    int renameBinding_ = -1;  // the binding a posted rename belongs to
};

}  // namespace qndl
