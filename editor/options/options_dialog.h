// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog's entry points as the editor calls them
// (createOptionsPanel, showOptionsPanelPage). For now the panel is an empty
// stand-in of the "options" window's size that remembers the pages it was
// asked to show; the dialog's own pages replace it.
// Threads: message
//     juce::Component* panel = createOptionsPanel(&editorLink);
//     showOptionsPanelPage(panel, "About");
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class UILink;

class OptionsPanel : public juce::Component {
public:
    explicit OptionsPanel(UILink* parent);
    // The pages asked for, in order (an empty name keeps the current page).
    const juce::StringArray& shownPages() const { return pages_; }
    void showPage(const juce::String& page);

private:
    juce::StringArray pages_;
};

// A new options panel for the link; the caller owns it.
juce::Component* createOptionsPanel(UILink* parent);
// Shows the page of a panel createOptionsPanel made; empty keeps the page.
void showOptionsPanelPage(juce::Component* panel, const juce::String& page);

}  // namespace qndl
