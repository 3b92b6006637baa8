// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's keyboard shortcuts (EditorKeys): the key listener the editor
// and every detached window share. A key goes first to the command
// manager's key mappings (the listed commands, with the user's changes);
// a key they leave unused runs the unlisted command whose default key it
// is (O microphones, A note edit, alt+Z and alt+A the next and previous
// note edit pair, R randomise), so no default key is a dead control.
// Owned by the UI manager, so detached windows that keep it listed never
// hold it past its life.
// Threads: message
//     EditorKeys keys(manager);            // after the command manager exists
//     editor.addKeyListener(&keys); windows.setKeyListener(&keys);
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class SonavireUIManager;

class EditorKeys : public juce::KeyListener {
public:
    explicit EditorKeys(SonavireUIManager& manager) : manager_(manager) {}
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;

    // The unlisted command whose default key this is, or 0.
    static int unlistedCommandForKey(const juce::KeyPress& pressed);

private:
    SonavireUIManager& manager_;
};

}  // namespace qndl
