// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/editor_keys.h"

#include "editor/commands.h"
#include "editor/ui_manager.h"

namespace qndl {

// Offers each key to the command manager first, then compares it with the default keys of the
// unlisted commands, on key code and keyboard modifiers alone: mouse-button flags are masked off
// and the text character is zeroed, so neither can spoil a match.
int EditorKeys::unlistedCommandForKey(const juce::KeyPress& pressed) {
    const juce::ModifierKeys keyboardOnly(pressed.getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers);
    const juce::KeyPress key(pressed.getKeyCode(), keyboardOnly, 0);
    for (int id = kFirstCommandId; id <= kLastCommandId; ++id) {
        const CommandRow* row = findCommandRow(id);
        if (row == nullptr || row->listed) continue;
        if (key == juce::KeyPress(row->keyCode, juce::ModifierKeys(row->modifiers), 0)) return id;
    }
    return 0;
}

bool EditorKeys::keyPressed(const juce::KeyPress& key, juce::Component* origin) {
    if (juce::ApplicationCommandManager* commands = manager_.commandManager())
        if (commands->getKeyMappings()->keyPressed(key, origin)) return true;
    const int id = unlistedCommandForKey(key);
    // Reports the key as used only if the command ran, so a refused one can travel on to other
    // listeners.
    return id != 0 && manager_.invokeCommand(id);
}

bool EditorKeys::keyStateChanged(bool isKeyDown, juce::Component* origin) {
    if (juce::ApplicationCommandManager* commands = manager_.commandManager())
        return commands->getKeyMappings()->keyStateChanged(isKeyDown, origin);
    return false;
}

}  // namespace qndl
