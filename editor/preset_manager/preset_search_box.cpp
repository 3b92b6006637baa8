// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/preset_search_box.h"

namespace qndl {

// Places the text field inside its section and attaches the caller's listener. The field keeps a
// plain pointer to the listener, which must outlive it; null attaches none.
ObfSBoxC::ObfSBoxC(const XUIElement& section, juce::TextEditor::Listener* listener) : XUISection(section) {
    const XUIElement field = section.findSection("editor", false, false);
    editor_.setBounds(field.getBounds());
    editor_.getProperties().set("naked", true);
    editor_.setTextToShowWhenEmpty("search", juce::Colours::grey);
    editor_.setTooltip(section.getTooltip());
    if (listener != nullptr) editor_.addListener(listener);
    addAndMakeVisible(editor_);
}

}  // namespace qndl
