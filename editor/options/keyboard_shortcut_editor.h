// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard-shortcut editor (KMEditor, openKeyMappingEditor): JUCE's
// key-mapping editor over the UI manager's command keys (changes work at
// once, in detached windows too; the manager stores them when it goes),
// with its "reset to defaults" button, always in a window of its own,
// "Sonavire LUMO keyboard shortcuts". A second opening while one is open
// does nothing; after closing, the next one opens where the last window
// stood. Escape closes the window. The editor outlives the options dialog.
// Threads: message
//     openKeyMappingEditor(guiBlock);   // the "Edit keyboard shortcuts..." button
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace qndl {

class KMEditor : public XUISection, public UILink {
public:
    static constexpr const char* kWindowName = "Sonavire LUMO keyboard shortcuts";

    KMEditor(UILink* parent, const XUIElement& element, juce::KeyPressMappingSet& mappings);
    ~KMEditor() override;

    void paint(juce::Graphics&) override {}
    bool keyPressed(const juce::KeyPress& key) override;
    void paramsChanged(const ParamGroupMask&) override {}

    juce::KeyMappingEditorComponent& keyMappingEditor() { return *keyMappingEditor_; }

private:
    std::unique_ptr<juce::KeyMappingEditorComponent> keyMappingEditor_;
};

// Opens the editor in its window beside the block, unless one is open.
// Without a manager, a layout, a command manager or a window manager
// nothing happens.
void openKeyMappingEditor(UILink& link, juce::Component& block);

}  // namespace qndl
