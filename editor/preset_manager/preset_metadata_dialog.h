// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that edits the live preset's author and comment
// (EditPresetMetadataDialog), from the layout's "edit_preset_metadata":
// one line for the author ("copyright"), several lines for the comment
// (Return starts a new line), captions left of both, "Ok" and "Cancel",
// and the reminder that the preset still has to be saved. Ok stores both
// texts trimmed (empty ones too) and announces group 105 once; Cancel and
// a click on the veil store nothing. Either button hides the dialog,
// whose holder then deletes it.
//
// Threads: message
//
// The announcement comes after the record's lock is released, so no hub
// listener runs under it.
//
//     openPresetMetadataDialog(link, &infoView);   // editor/toolbar/preset_dialog_openers.h
#pragma once

#include "editor/ui_link.h"
#include "gui/modal_text_editor.h"
#include "gui/pico_html_component.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class EditPresetMetadataDialog : public XUISection, public juce::Button::Listener, public UILink {
public:
    EditPresetMetadataDialog(UILink* parent, const XUIElement& element);
    ~EditPresetMetadataDialog() override;
    void paramsChanged(const ParamGroupMask&) override {}

    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;

    ModalTextEditor& authorEditor() const { return *author_; }
    ModalTextEditor& commentEditor() const { return *comment_; }
    juce::Label& authorLabel() const { return *authorLabel_; }
    XUIButton& okButton() const { return *ok_; }
    XUIButton& cancelButton() const { return *cancel_; }

private:
    std::unique_ptr<ModalTextEditor> author_;
    std::unique_ptr<ModalTextEditor> comment_;
    std::unique_ptr<juce::Label> authorLabel_;
    std::unique_ptr<juce::Label> commentLabel_;
    std::unique_ptr<XUIButton> ok_;
    std::unique_ptr<XUIButton> cancel_;
    std::unique_ptr<PicoHtmlComponent> help_;
};

}  // namespace qndl
