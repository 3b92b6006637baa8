// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/midi_action_targets.h"

#include "editor/preset_loading.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"

namespace qndl {

// Carries MIDI-mapped actions to ui_. Both methods call checkGuard first, then load through a
// PresetLoader built for that one call or pass the command id on, and return the result unchanged.
bool UIManagerActionTargets::loadPresetByBankAndName(const std::string& bank, const std::string& name) {
    ui_.checkGuard();
    PresetLoader loader(ui_.processor().getPresetsManager(), ui_, ui_.freezeFilter());
    return loader.loadPresetByBankAndName(bank, name);
}

bool UIManagerActionTargets::invokeCommand(int32_t commandId) {
    ui_.checkGuard();
    return ui_.invokeCommand(commandId);
}

}  // namespace qndl
