// SPDX-License-Identifier: GPL-3.0-or-later
// The save-as dialog (PresetSaveAsDialog): asks for the name and the bank
// under which the live preset is stored as a new user preset. Built from
// the layout's "save_as" section (fields "preset_name" and "bank_name",
// buttons "ok" and "cancel"), shown by openSaveAsDialog in a pseudo-modal
// holder. The bank box lists the library's banks and takes a typed name.
//
// Threads: message
//
// Save (the button, or Return with a name) copies the two texts, starts
// the save-as with them and hides the dialog, which makes the holder
// delete it: nothing of the save refers to the dialog, so an answer that
// comes later (the overwrite question) finds nothing of it. Cancel,
// Escape and a click on the veil close without saving; Return with an
// empty name does nothing.
//
//     auto* dialog = new PresetSaveAsDialog(&link, main.findSection("save_as", false, false), "Mine", "Warm (copy)");
#pragma once

#include "editor/ui_link.h"
#include "gui/modal_text_editor.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace qndl {

class PresetSaveAsDialog : public XUISection,
                           public juce::Button::Listener,
                           public juce::TextEditor::Listener,
                           public juce::ComboBox::Listener,
                           public UILink {
public:
    PresetSaveAsDialog(UILink* parent, const XUIElement& section, const std::string& bank, const std::string& name);
    ~PresetSaveAsDialog() override;

    void paint(juce::Graphics& g) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox*) override {}
    void buttonClicked(juce::Button* button) override;
    void paramsChanged(const ParamGroupMask&) override {}

    // Starts the save-as with the two texts, then hides the dialog.
    void save();

    ModalTextEditor& nameEditor() const { return *nameEditor_; }
    juce::ComboBox& bankBox() const { return *bankBox_; }
    XUIButton& saveButton() const { return *saveButton_; }
    XUIButton& cancelButton() const { return *cancelButton_; }

private:
    std::unique_ptr<ModalTextEditor> nameEditor_;
    std::unique_ptr<juce::ComboBox> bankBox_;
    std::unique_ptr<juce::Label> nameLabel_;
    std::unique_ptr<juce::Label> bankLabel_;
    std::unique_ptr<XUIButton> saveButton_;
    std::unique_ptr<XUIButton> cancelButton_;
};

}  // namespace qndl
