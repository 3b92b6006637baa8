// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/preset_dialog_openers.h"

#include "editor/preset_manager/preset_metadata_dialog.h"
#include "editor/toolbar/save_as_dialog.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "gui/component_registry.h"
#include "gui/fake_modal_window_holder.h"
#include "gui/look_and_feel.h"
#include "gui/xui_description.h"
#include "presets/presets_manager.h"

namespace qndl {

// Opens the preset dialogs and makes the captions of their fields. An opener builds its dialog
// from a section of the layout's main section and passes it to holdDialog, which centres it, puts
// it in a holder and registers that by name. For saving, the live bank and name are read under a
// lock and looked up in the library: a hit turns "Warm" into "Warm (copy)", a miss keeps the name.
std::string proposedSaveAsName(const std::string& bank, const std::string& name, const PresetsManager& library) {
    return library.findPreset(bank, name, nullptr) != nullptr ? name + " (copy)" : name;
}

namespace {

constexpr float kCaptionHeight = 14.0f;
constexpr int kCaptionGap = 10;
constexpr int kCaptionDrop = 4;

XUIElement dialogSection(SonavireUIManager& manager, const char* name) {
    return manager.layout()->getRootElement().findSection("main", false, false).findSection(name, false, false);
}

void holdDialog(UILink& link, juce::Component* near, juce::Component* dialog, const char* name) {
    juce::Component* container = link.findBalloonContainer(near);
    // The dialog needs its size by now, because the centre is turned into a corner with it: 400
    // wide in a container of 800, it starts at x 200.
    dialog->setCentrePosition(container->getWidth() / 2, container->getHeight() / 2);
    auto* holder = new FakeModalWindowHolder(container, dialog, true, true, true);
    link.getComponentRegistry().setComponent(name, holder);
}

}  // namespace

// The field must already be placed and have its parent and tooltip, as they are read once, here.
juce::Label* addLabelForComponent(juce::Component* field, const juce::String& text) {
    auto* label = new juce::Label(juce::String(), text);
    label->setFont(juce::Font(kCaptionHeight, juce::Font::plain));
    const juce::Colour ground = SnvLookAndFeel::hasInstance() ? SnvLookAndFeel::getInstance()->getClearWindowBackground()
                                                               : juce::Colours::lightgrey;
    label->setColour(juce::Label::textColourId, ground.darker(1.2f));
    label->setJustificationType(juce::Justification::topRight);
    // A field at x 90 gives a caption 80 wide; one at x 6 gives 0 instead of -4.
    label->setBounds(0, field->getY() + kCaptionDrop, std::max(0, field->getX() - kCaptionGap), field->getHeight());
    if (auto* tipped = dynamic_cast<juce::SettableTooltipClient*>(field)) label->setTooltip(tipped->getTooltip());
    // Adding a child does not pass ownership in JUCE, so the caller still has to delete the label.
    if (juce::Component* parent = field->getParentComponent()) parent->addAndMakeVisible(label);
    return label;
}

void openPresetMetadataDialog(UILink& link, juce::Component* near) {
    SonavireUIManager& manager = *link.manager();
    holdDialog(link, near, new EditPresetMetadataDialog(&link, dialogSection(manager, "edit_preset_metadata")),
               "edit_preset_metadata");
}

void openSaveAsDialog(UILink& link, juce::Component* near) {
    SonavireUIManager& manager = *link.manager();
    Aup& aup = manager.aup();
    // The lock is held while the dialog reads the live preset.
    AupLock lock(aup, aup_level::kValues);
    const std::string bank = aup.presetInfo().bank;
    const std::string name = proposedSaveAsName(bank, aup.presetInfo().name, manager.processor().getPresetsManager());
    holdDialog(link, near, new PresetSaveAsDialog(&link, dialogSection(manager, "save_as"), bank, name), "save_as");
}

}  // namespace qndl
