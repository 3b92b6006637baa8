// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/save_as_dialog.h"

#include "editor/toolbar/preset_saving.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "gui/look_and_feel.h"
#include "presets/presets_manager.h"

namespace qndl {
namespace {

// Shows two fields and two buttons taken from a layout section and turns the user's answer into a
// save or a plain close. The constructor fills the fields from the given name and bank and
// registers the dialog as listener of the controls. Return and the Save button both end in save(),
// which copies the texts, starts the save and then hides the dialog; Escape and Cancel just hide
// it. Hiding is the one way out, as whoever holds the dialog reacts to that.
constexpr const char* kDefaultBank = "My Presets";

// The byte count is passed along, so the text's end does not depend on a terminating zero; an
// empty string gives an empty juce::String.
juce::String fromUtf8(const std::string& text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }

// The layout leaves its room for the captions left of the fields (the
// fields stand too close to each other for a caption between them).
std::unique_ptr<juce::Label> captionBeside(juce::Component& field, const char* text) {
    auto label = std::make_unique<juce::Label>(juce::String(), text);
    label->setFont(juce::Font(13.0f, juce::Font::plain));
    label->setJustificationType(juce::Justification::centredRight);
    // With true the label sits left of the field and follows its moves. JUCE sizes it from its
    // text and font at this point, so the font has to be set before.
    label->attachToComponent(&field, true);
    return label;
}

}  // namespace

PresetSaveAsDialog::PresetSaveAsDialog(UILink* parent, const XUIElement& section, const std::string& bank,
                                       const std::string& name)
    : XUISection(section), UILink(parent) {
    // Keeps Tab moving among the dialog's own controls.
    setFocusContainer(true);

    const XUIElement nameField = section.findSection("preset_name", false, false);
    nameEditor_ = std::make_unique<ModalTextEditor>();
    nameEditor_->setBounds(nameField.getBounds());
    nameEditor_->setTooltip(nameField.getTooltip());
    nameEditor_->addListener(this);
    nameEditor_->setText(fromUtf8(name), true);
    addAndMakeVisible(*nameEditor_);

    const XUIElement bankField = section.findSection("bank_name", false, false);
    bankBox_ = std::make_unique<juce::ComboBox>(juce::String());
    bankBox_->setBounds(bankField.getBounds());
    bankBox_->setTooltip(bankField.getTooltip());
    bankBox_->setEditableText(true);
    const std::vector<BankEntry>& banks = manager()->processor().getPresetsManager().banks.banks;
    for (size_t i = 0; i < banks.size(); ++i) {
        // Ids start at 1 because JUCE reserves 0 for "nothing selected": the bank at index 0 gets
        // id 1.
        const int id = static_cast<int>(i) + 1;
        bankBox_->addItem(fromUtf8(banks[i].name), id);
        // If two banks share the name, the later one stays selected.
        if (banks[i].name == bank) bankBox_->setSelectedId(id, juce::sendNotification);
    }
    // A bank the library does not hold has selected nothing, so the text is still empty. Asked for
    // "Mine" with banks "A" and "B", the box shows "A"; with no banks at all it shows the default
    // name.
    if (bankBox_->getText().isEmpty())
        bankBox_->setText(banks.empty() ? juce::String(kDefaultBank) : fromUtf8(banks.front().name),
                          juce::sendNotification);
    bankBox_->addListener(this);
    addAndMakeVisible(*bankBox_);

    nameLabel_ = captionBeside(*nameEditor_, "Preset name");
    addAndMakeVisible(*nameLabel_);
    bankLabel_ = captionBeside(*bankBox_, "Preset bank");
    addAndMakeVisible(*bankLabel_);

    saveButton_ = std::make_unique<XUIButton>(section.findButton("ok", false));
    saveButton_->setButtonText("Save");
    saveButton_->addListener(this);
    addAndMakeVisible(*saveButton_);
    cancelButton_ = std::make_unique<XUIButton>(section.findButton("cancel", false));
    cancelButton_->setButtonText("Cancel");
    cancelButton_->addListener(this);
    addAndMakeVisible(*cancelButton_);

    nameEditor_->grabKeyboardFocus();
    // Selects the whole name, so the first key typed replaces it.
    nameEditor_->setHighlightedRegion({0, std::max(0, nameEditor_->getTotalNumChars())});
}

PresetSaveAsDialog::~PresetSaveAsDialog() {
    // The captions follow their fields: they go first.
    nameLabel_.reset();
    bankLabel_.reset();
}

void PresetSaveAsDialog::paint(juce::Graphics& g) {
    SnvLookAndFeel::getInstance()->drawPanelBackground(g, getLocalBounds());
    g.setFont(juce::Font(20.0f, juce::Font::bold));
    g.setColour(juce::Colour(0xff000000));
    g.drawText("Save Preset as...", juce::Rectangle<int>(0, 0, getWidth(), 50), juce::Justification::centred, true);
}

void PresetSaveAsDialog::save() {
    const std::string name = nameEditor_->getText().toStdString();
    const std::string bank = bankBox_->getText().toStdString();
    SonavireUIManager& root = *manager();
    // The save holds the manager and the library, never this dialog.
    savePresetAs(root.processor().getPresetsManager(), root, name, bank, nullptr);
    // Must stay last: hiding can lead the holder to delete this dialog, so no member may be
    // touched afterwards.
    setVisible(false);
}

void PresetSaveAsDialog::textEditorReturnKeyPressed(juce::TextEditor& editor) {
    if (editor.isEmpty()) return;
    save();
}

void PresetSaveAsDialog::textEditorEscapeKeyPressed(juce::TextEditor&) { setVisible(false); }

// Buttons are told apart by address. Nothing follows the branches, since each of them may end the
// dialog's life.
void PresetSaveAsDialog::buttonClicked(juce::Button* button) {
    if (button == saveButton_.get()) {
        save();
    } else if (button == cancelButton_.get()) {
        setVisible(false);
    }
}

}  // namespace qndl
