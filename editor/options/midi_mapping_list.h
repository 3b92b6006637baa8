// SPDX-License-Identifier: GPL-3.0-or-later
// The rule list of the MIDI page (MidiMappingsListBoxModel): one row per
// rule of the editor-side mapping set, in the set's sorted order, edited in
// place (event, channel, action, parameter range, preset to load). The list
// works on its own copy of the set: an edit replaces the rule in the copy,
// sorts it, writes the whole copy into the editor-side record (level 1) and
// announces group 105; every announcement of group 81 copies the set back
// and selects again the rule last selected or edited, wherever sorting put
// it. Menu answers act on the rule the menu was opened for, found again by
// value: when it is gone meanwhile, nothing changes.
// Threads: message
//     MidiMappingsListBoxModel model(&page, listElement.findSection("row0", false, false));
//     juce::ListBox list({}, &model);
//     model.setListBox(&list);
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_element.h"
#include "midi/mapping_set.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace qndl {

class MidiMappingsListBoxModel : public juce::ListBoxModel, public UILink {
public:
    class RowComponent;

    MidiMappingsListBoxModel(UILink* parent, const XUIElement& rowTemplate);
    ~MidiMappingsListBoxModel() override;

    void setListBox(juce::ListBox* list) { listBox_ = list; }
    const MidiMappingSet& set() const { return set_; }
    const MidiMapping& selectedMapping() const { return selectedMapping_; }

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void paramsChanged(const ParamGroupMask& groups) override;

    // The rule the empty selection stands for (kind 0, any channel, a
    // cleared action).
    static MidiMapping emptyRule();
    // Where the rule of exactly this value is in the copy now, if anywhere.
    std::optional<unsigned> findRule(const MidiMapping& rule) const;
    // Replaces the rule at the index (inside the copy) and writes the set.
    void writeEdit(unsigned index, const MidiMapping& edited);
    // Replaces the rule found by value; nothing when it is gone.
    void replaceRule(const MidiMapping& shown, const MidiMapping& edited);
    void selectRow(int row);

    const XUIElement& rowTemplate() const { return rowTemplate_; }

private:
    void reselect();

    MidiMappingSet set_;
    MidiMapping selectedMapping_;
    XUIElement rowTemplate_;
    juce::ListBox* listBox_ = nullptr;
};

}  // namespace qndl
