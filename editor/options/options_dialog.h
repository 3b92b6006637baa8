// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog's content (SnvOptionsPanel): a row of 70 x 70 tab
// buttons with the pictograms of the layout section "unsorted_stuff" and,
// from y 75 down, the one page of the current tab. Pages are built by name
// when their tab is chosen and deleted when another one is ("MIDI" is the
// MIDI page, "Perf" the performance page, "Add-ons" the add-on page,
// "General" the interface page, "About" the product page; "Devices" exists
// only in a standalone program and has no page).
// The page last built is stored under the preference "last_options_tab"
// (default "About") when the dialog closes, and the next dialog opens on it.
// Plain Escape posts a hide of the dialog.
//
// Threads: message
// Failure: a layout without "options" or "unsorted_stuff", or without one
// of the tab pictures, ends the process (the layout's fatal error).
//
//     std::unique_ptr<juce::Component> panel(createOptionsPanel(&editorLink));
//     showOptionsPanelPage(panel.get(), "MIDI");
#pragma once

#include "editor/ui_link.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace qndl {

class SnvOptionsPanel : public juce::PreferencesPanel, public UILink {
public:
    explicit SnvOptionsPanel(UILink* parent);
    ~SnvOptionsPanel() override;

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    juce::Component* createComponentForPage(const juce::String& pageName) override;
    void paramsChanged(const ParamGroupMask&) override {}

    // The page asked of the page factory last (empty before the first).
    const juce::String& lastPageName() const { return lastPageName_; }
    // The page name JUCE's panel holds as current (empty: none).
    const juce::String& currentPageName() const { return currentPageName_; }
    // The current page, or null.
    juce::Component* currentPage() const;

private:
    void addTabs();

    juce::String lastPageName_;
    juce::String currentPageName_;
    juce::Colour backgroundColour_;
    // While set, the page factory builds nothing and remembers nothing:
    // adding tabs selects no page, and the destructor deletes the page
    // before the bases go.
    bool buildingNoPage_ = false;
};

// A new options panel for the link, sized by the layout's "options"
// window; the caller owns it.
SnvOptionsPanel* createOptionsPanel(UILink* parent);
// Switches the panel to the named page and stores it as the last page;
// nothing for another component, an empty name or the current page.
void showOptionsPanelPage(juce::Component* panel, const juce::String& page);

}  // namespace qndl
