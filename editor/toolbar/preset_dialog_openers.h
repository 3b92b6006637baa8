// SPDX-License-Identifier: GPL-3.0-or-later
// Openers of the preset dialogs: the save-as dialog and the dialog of the
// live preset's author and comment, each centred in a pseudo-modal holder
// over the balloon container of the component that asked (the editor for
// null) and registered in the editor's registry as "save_as" or
// "edit_preset_metadata", which replaces one still open; and the captions
// of their fields (addLabelForComponent).
//
// Threads: message
//
// Failures: only with an editor open (the registry's broken invariant
// otherwise); the UI manager's save-as command checks that first.
//
//     openSaveAsDialog(link, nullptr);
//     std::unique_ptr<juce::Label> caption(addLabelForComponent(field, "Author"));
#pragma once

#include <string>

namespace juce {
class Component;
class Label;
class String;
}

namespace qndl {

class PresetsManager;
class UILink;

// The live preset's name, with " (copy)" when the library holds a preset
// of the live bank and name, so a library preset is not overwritten by
// default.
std::string proposedSaveAsName(const std::string& bank, const std::string& name, const PresetsManager& library);

void openSaveAsDialog(UILink& link, juce::Component* near);
void openPresetMetadataDialog(UILink& link, juce::Component* near);

// A caption left of the field, in its parent: 14 points, right-aligned at
// the top, from x 0 to 10 pixels before the field, 4 pixels lower than
// its top and as high, with the field's tooltip. The caller owns it.
juce::Label* addLabelForComponent(juce::Component* field, const juce::String& text);

}  // namespace qndl
