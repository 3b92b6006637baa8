// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/preset_dialog_openers.h"

#include "editor/toolbar/save_as_dialog.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "gui/component_registry.h"
#include "gui/fake_modal_window_holder.h"
#include "gui/xui_description.h"
#include "presets/presets_manager.h"

namespace qndl {

std::string proposedSaveAsName(const std::string& bank, const std::string& name, const PresetsManager& library) {
    return library.findPreset(bank, name, nullptr) != nullptr ? name + " (copy)" : name;
}

void openSaveAsDialog(UILink& link, juce::Component* near) {
    SonavireUIManager& manager = *link.manager();
    Aup& aup = manager.aup();
    // The lock is held while the dialog reads the live preset.
    AupLock lock(aup, aup_level::kValues);
    const XUIElement section =
        manager.layout()->getRootElement().findSection("main", false, false).findSection("save_as", false, false);
    const std::string bank = aup.presetInfo().bank;
    const std::string name = proposedSaveAsName(bank, aup.presetInfo().name, manager.processor().getPresetsManager());
    auto* dialog = new PresetSaveAsDialog(&link, section, bank, name);
    juce::Component* container = link.findBalloonContainer(near);
    dialog->setCentrePosition(container->getWidth() / 2, container->getHeight() / 2);
    auto* holder = new FakeModalWindowHolder(container, dialog, true, true, true);
    link.getComponentRegistry().setComponent("save_as", holder);
}

}  // namespace qndl
