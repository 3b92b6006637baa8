// SPDX-License-Identifier: GPL-3.0-or-later
// The add-on list of the "Add-ons" page (SnvListBox): one row per data file
// of the instance's preset library (its file, build, whether it loaded,
// its description and instruments), rebuilt whenever the library's lists
// change and at no other time; "No add-on is installed yet" when there is
// none. A click only selects a row.
// Threads: message
//     SnvListBox list(&dialogLink, pageElement.findSection("snv_list", false, false));
#pragma once

#include "bas/signals.h"
#include "editor/options/addon_file_entry.h"
#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qndl {

class SnvListBox : public XUISection, public UILink, public juce::ListBoxModel, public sigslot::HasSlots {
public:
    class RowComponent;
    static constexpr const char* kEmptyText = "No add-on is installed yet";

    SnvListBox(UILink* parent, const XUIElement& element);
    ~SnvListBox() override;

    void refresh();
    void onPresetListsChanged() { refresh(); }

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void paramsChanged(const ParamGroupMask&) override {}

    const std::vector<AddonFileEntry>& entries() const { return entries_; }
    juce::ListBox& listBox() { return *listBox_; }
    const XUIElement& rowElement() const { return rowElement_; }

private:
    juce::Font font_{14.0f, juce::Font::plain};
    std::unique_ptr<juce::ListBox> listBox_;
    std::vector<AddonFileEntry> entries_;
    XUIElement rowElement_;
};

}  // namespace qndl
