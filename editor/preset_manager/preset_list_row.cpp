// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/preset_list_row.h"

#include "editor/preset_filter.h"
#include "editor/preset_manager/preset_row_menu.h"
#include "editor/toolbar/preset_moving.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "presets/presets_manager.h"

namespace qndl {
namespace {

// Shows one list entry and turns mouse and keyboard input into loading, the row menu or a rename.
// The list box reuses rows, so bind() may point this component at another entry at any time; it
// ends an edit and raises bindings_, which lets a rename posted earlier be recognised as stale. A
// rename goes from postRenameRequest() through handleCommandMessage() to startRename(), and every
// way out of the editor passes through endRename(). Entry data is fetched from the model by row_
// when needed, not kept here.
juce::String fromUtf8(const std::string& text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }

// Labels let the mouse through, otherwise clicks on the text would not reach the row's mouseDown()
// and mouseDoubleClick().
void placeLabel(juce::Component& row, juce::Label& label, const XUIElement& rowTemplate, const char* section,
                const juce::Font& font) {
    label.setFont(font);
    label.setBounds(rowTemplate.findSection(section, false, false).getBounds());
    label.setInterceptsMouseClicks(false, false);
    row.addAndMakeVisible(label);
}

}  // namespace

AvailablePresetsListBoxModel::RowComponent::RowComponent(AvailablePresetsListBoxModel& model,
                                                         const XUIElement& rowTemplate)
    : XUISection(rowTemplate), model_(model) {
    // The template's own position is dropped; only its size and its children's places matter here.
    setTopLeftPosition(0, 0);
    placeLabel(*this, nameLabel_, rowTemplate, "row_preset_name", model.rowFont());
    placeLabel(*this, bankLabel_, rowTemplate, "row_bank_name", model.rowFont());
    placeLabel(*this, instrumentLabel_, rowTemplate, "row_preset_instrument", model.rowFont());
    placeLabel(*this, midiLabel_, rowTemplate, "row_midimap", model.rowFont());
    menuButton_ = std::make_unique<XUIButton>(rowTemplate.findButton("row_bt_menu", false));
    menuButton_->addListener(this);
    addAndMakeVisible(*menuButton_);
}

// The editor and the button go first, while the labels and the listener parts of this object still
// exist.
AvailablePresetsListBoxModel::RowComponent::~RowComponent() {
    endRename();
    renameEditor_.reset();
    menuButton_.reset();
}

void AvailablePresetsListBoxModel::RowComponent::bind(int row) {
    endRename();
    renameEditor_.reset();
    row_ = row;
    // Counts even when the same row is bound again, since a rebuild may have put another preset
    // there.
    ++bindings_;
    const PresetListEntry* e = model_.entry(row);
    // The labels keep their old text here, but row_ is already the new one, so actions find no
    // entry and do nothing.
    if (e == nullptr) return;
    nameLabel_.setText(fromUtf8(e->name), juce::dontSendNotification);
    bankLabel_.setText(fromUtf8(e->bank), juce::dontSendNotification);
    instrumentLabel_.setText(fromUtf8(e->instrumentLabel), juce::dontSendNotification);
    instrumentLabel_.setEnabled(e->instrumentAvailable);
    midiLabel_.setText(e->hasLoadMapping() ? fromUtf8(e->loadMapping.event.toShortString()) : juce::String(),
                       juce::dontSendNotification);
}

void AvailablePresetsListBoxModel::RowComponent::resized() {
    // The list narrows its rows by the scroll bar: the menu button keeps
    // clear of it.
    const int right = getWidth() - 2;
    // The null test covers a resize before the constructor has made the button. In a row 400 wide
    // the limit is 398: a button ending at 405 is moved left to 398, one ending at 390 stays.
    if (menuButton_ != nullptr && menuButton_->getRight() > right)
        menuButton_->setTopRightPosition(right, menuButton_->getY());
}

// Remembers which binding asked: posted at 5, the message is dropped if bind() has raised the
// count to 6 by the time it arrives.
void AvailablePresetsListBoxModel::RowComponent::postRenameRequest() {
    renameBinding_ = bindings_;
    postCommandMessage(kStartRename);
}

void AvailablePresetsListBoxModel::RowComponent::mouseDown(const juce::MouseEvent& e) {
    // Tested first, so ctrl together with the right button does nothing either.
    if (e.mods.isCtrlDown()) return;
    if (e.mods.isRightButtonDown()) {
        showPresetRowMenu(model_, *this, nullptr);
        return;
    }
    model_.listBoxItemClicked(row_, e);
}

// The presses of a double-click have already gone through mouseDown(), so the preset is normally
// loaded before the rename is posted.
void AvailablePresetsListBoxModel::RowComponent::mouseDoubleClick(const juce::MouseEvent& e) {
    if (nameLabel_.getBounds().contains(e.getPosition())) postRenameRequest();
}

void AvailablePresetsListBoxModel::RowComponent::handleCommandMessage(int commandId) {
    if (commandId != kStartRename) {
        XUISection::handleCommandMessage(commandId);
        return;
    }
    if (renameBinding_ != bindings_) return;  // the row shows another entry now
    startRename();
}

void AvailablePresetsListBoxModel::RowComponent::startRename() {
    const PresetListEntry* e = model_.entry(row_);
    // A hidden name label means that an edit is already open, so a second request does not reset
    // the typed text.
    if (!nameLabel_.isVisible() || e == nullptr || !e->isUser()) return;
    nameLabel_.setVisible(false);
    // Made on the first rename after a bind() and reused until the next one. It registers twice:
    // as a text editor listener for Return and Escape, and as a modal listener for being closed.
    if (renameEditor_ == nullptr) {
        renameEditor_ = std::make_unique<ModalTextEditor>();
        renameEditor_->addListener(this);
        renameEditor_->setListener(this);
        renameEditor_->setFont(nameLabel_.getFont());
        renameEditor_->getProperties().set("naked", true);
        addChildComponent(*renameEditor_);
    }
    renameEditor_->setBounds(nameLabel_.getBounds());
    renameEditor_->setText(nameLabel_.getText(), false);
    renameEditor_->setVisible(true);
    renameEditor_->grabKeyboardFocus();
    repaint();
}

// Hides the editor without freeing it, and may be called repeatedly or with no editor at all, as
// several paths can end the same edit.
void AvailablePresetsListBoxModel::RowComponent::endRename() {
    if (renameEditor_ != nullptr) renameEditor_->setVisible(false);
    nameLabel_.setVisible(true);
}

void AvailablePresetsListBoxModel::RowComponent::buttonClicked(juce::Button* button) {
    if (button == menuButton_.get()) showPresetRowMenu(model_, *this, menuButton_.get());
}

void AvailablePresetsListBoxModel::RowComponent::textEditorReturnKeyPressed(juce::TextEditor&) {
    if (renameEditor_ == nullptr) return;
    // Surrounding blanks are cut before the empty test, so a text of spaces only keeps the old
    // name.
    const juce::String typed = renameEditor_->getText().trim();
    endRename();
    if (typed.isEmpty()) return;
    nameLabel_.setText(typed, juce::dontSendNotification);
    SonavireUIManager& root = *model_.manager();
    if (const PresetListEntry* e = model_.entry(row_)) {
        // A copy, because e points into the model's entries, which a rebuild during the move would
        // overwrite while the names are still in use.
        const PresetListEntry entry = *e;
        // The bank is passed as both source and target, so only the name changes.
        static_cast<void>(movePreset(root.processor().getPresetsManager(), root, entry.bank, entry.name, entry.bank,
                                     typed.toStdString(), true, nullptr));
    }
    // Last: the list is rebuilt, and this row may be rebound or gone.
    if (PresetFilter* filter = root.presetFilter()) filter->changed.emit();
}

void AvailablePresetsListBoxModel::RowComponent::textEditorEscapeKeyPressed(juce::TextEditor&) { endRename(); }

void AvailablePresetsListBoxModel::RowComponent::modalTextEditorClosed(ModalTextEditor*) { endRename(); }

}  // namespace qndl
