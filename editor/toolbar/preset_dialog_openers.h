// SPDX-License-Identifier: GPL-3.0-or-later
// Openers of the preset dialogs: the save-as dialog, centred in a
// pseudo-modal holder over the balloon container of the component that
// asked (the editor for null) and registered in the editor's registry as
// "save_as", which replaces a save-as dialog still open.
//
// Threads: message
//
// Failures: only with an editor open (the registry's broken invariant
// otherwise); the UI manager's save-as command checks that first.
//
//     openSaveAsDialog(link, nullptr);
#pragma once

#include <string>

namespace juce {
class Component;
}

namespace qndl {

class PresetsManager;
class UILink;

// The live preset's name, with " (copy)" when the library holds a preset
// of the live bank and name, so a library preset is not overwritten by
// default.
std::string proposedSaveAsName(const std::string& bank, const std::string& name, const PresetsManager& library);

void openSaveAsDialog(UILink& link, juce::Component* near);

}  // namespace qndl
