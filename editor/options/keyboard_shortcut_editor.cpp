// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/keyboard_shortcut_editor.h"

#include "editor/ui_manager.h"
#include "gui/detachable_window_manager.h"
#include "gui/detached_window.h"
#include "gui/xui_description.h"

namespace qndl {

// Wraps JUCE's key-mapping editor in a component that lives in a detached window, and opens that
// window on request. openKeyMappingEditor() finds an open editor by kWindowName, the name the
// constructor also gives the component, and otherwise builds a new one over the command manager's
// own mappings. Those mappings are edited in place, so they must outlive the editor.
KMEditor::KMEditor(UILink* parent, const XUIElement& element, juce::KeyPressMappingSet& mappings)
    : XUISection(element), UILink(parent) {
    keyMappingEditor_ = std::make_unique<juce::KeyMappingEditorComponent>(mappings, true);
    keyMappingEditor_->setBounds(element.findSection("km_edit", false, false).getBounds());
    addAndMakeVisible(*keyMappingEditor_);
    getProperties().set("attachable", false);
    setName(kWindowName);
}

KMEditor::~KMEditor() = default;

bool KMEditor::keyPressed(const juce::KeyPress& key) {
    // Returning false leaves other keys to be handled elsewhere.
    if (key.getKeyCode() != juce::KeyPress::escapeKey) return false;
    // The window closes (and deletes this editor) once the key is handled.
    juce::Component::SafePointer<juce::Component> window(getTopLevelComponent());
    // Closing directly would destroy this object inside its own keyPressed(). If the window is
    // already gone when the message runs, the SafePointer yields null, the cast fails and nothing
    // happens.
    juce::MessageManager::callAsync([window] {
        if (auto* detached = dynamic_cast<DetachedWindow*>(window.getComponent())) detached->closeButtonPressed();
    });
    return true;
}

void openKeyMappingEditor(UILink& link, juce::Component& block) {
    SonavireUIManager* manager = link.manager();
    if (manager == nullptr || manager->layout() == nullptr || manager->commandManager() == nullptr ||
        manager->windowManager() == nullptr)
        return;
    DetachableWindowManager& windows = *manager->windowManager();
    // An entry can remain after its window has closed; its content is then null, and a new editor
    // is made.
    if (const DetachableWindowManager::Entry* entry = windows.findEntryByName(KMEditor::kWindowName))
        if (entry->content.get() != nullptr) return;
    const XUIElement element = manager->layout()->getRootElement().findSection("main", false, false).findSection(
        "keymap_editor", false, false);
    // The new editor is handed to the window manager; no pointer to it is kept here.
    auto* editor = new KMEditor(&link, element, *manager->commandManager()->getKeyMappings());
    windows.addComponent(editor, &block, -1, "main_slot", nullptr);
}

}  // namespace qndl
