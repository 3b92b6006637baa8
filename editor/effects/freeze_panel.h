// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter freeze window's content (FreezeFilterComponent), built on
// the layout's "freeze_filter" window: a tick box for "All settings" and
// for seven groups of the UI manager's freeze tree with their direct
// sub-groups, each click written straight into the tree (it takes effect
// at the next preset or instrument load). A row is greyed, its tick kept,
// while an ancestor is ticked. "Clear all" unticks the whole tree (rows or
// not), "Set as default" stores the selection in the preference "freeze",
// "Reset to default" restores it (nothing ticked without one). Rows hold
// their node by pointer: ids repeat in the tree ("DIAP" under the tuning
// and the miscellaneous groups). Escape without modifiers hides the window.
// Threads: message
// Failure: a missing top-level group in the tree is a broken invariant and
// ends the process.
//     auto* panel = new FreezeFilterComponent(&editorLink, root.findSection("freeze_filter", true, false));
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <list>
#include <memory>

namespace qndl {

class FreezePreferenceStore;
struct FreezeFilterNode;

class FreezeFilterComponent : public XUISection, public UILink, public juce::Button::Listener {
public:
    struct FreezeRow {
        FreezeFilterNode* node = nullptr;
        std::unique_ptr<juce::ToggleButton> button;
    };

    static constexpr const char* kIntroText =
        "The parameters that are checked will be frozen, so that their values do not change when you load a new "
        "preset or instrument.";

    // The store of "freeze": the given one, else the user's preferences of
    // the link's services (none: "Set as default" stores nothing).
    FreezeFilterComponent(UILink* parent, const XUIElement& section, FreezePreferenceStore* store = nullptr);
    ~FreezeFilterComponent() override;

    void paramsChanged(const ParamGroupMask&) override {}
    void buttonClicked(juce::Button* button) override;
    bool keyPressed(const juce::KeyPress& key) override;

    const std::list<FreezeRow>& getRows() const { return rows; }
    // The row of that node, or null.
    juce::ToggleButton* rowOf(const FreezeFilterNode* node) const;
    juce::TextButton* clearAll() const { return clearAllButton.get(); }
    juce::TextButton* setAsDefault() const { return setAsDefaultButton.get(); }
    juce::TextButton* resetToDefault() const { return resetToDefaultButton.get(); }
    juce::Label* intro() const { return introLabel.get(); }

private:
    void addRow(FreezeFilterNode& node, juce::Point<int>& slot);
    void refreshRows();
    void updateEnablement(const FreezeFilterNode& node, bool ancestorSelected);
    void setRowEnabled(const FreezeFilterNode& node, bool enabled);
    FreezePreferenceStore* preferenceStore();

    std::list<FreezeRow> rows;
    std::unique_ptr<juce::TextButton> clearAllButton;
    std::unique_ptr<juce::TextButton> setAsDefaultButton;
    std::unique_ptr<juce::TextButton> resetToDefaultButton;
    std::unique_ptr<juce::Label> introLabel;
    FreezePreferenceStore* store_;
    std::unique_ptr<FreezePreferenceStore> servicesStore_;
};

}  // namespace qndl
