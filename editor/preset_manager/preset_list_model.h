// SPDX-License-Identifier: GPL-3.0-or-later
// The preset manager's list (AvailablePresetsListBoxModel): one entry
// (PresetListEntry) per library preset that passes the preset filter, in
// the filter's sort order, presets of instruments that are not installed
// included; each visible row is a RowComponent (preset_list_row.h) that
// shows the name, instrument, bank and the MIDI event that loads the
// preset. A click on a row loads its preset (nothing for the live one),
// Return loads the selected one; the arrows only move the selection.
//
// Threads: message
//
// Entries are values: every action re-checks the row against the current
// entries and looks the preset up again by bank and name, so a row or an
// answer that outlived a rebuild does nothing. rebuild() reads the mapping
// set under the level-1 lock of the editor-side Aup.
//
//     AvailablePresetsListBoxModel model(&window, presetsList.findSection("row0", false, false));
//     juce::ListBox list({}, &model); model.setListBox(&list, {160, 270, 370});
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_element.h"
#include "midi/mapping_set.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace qndl {

struct Preset;

struct PresetListEntry {
    std::string name;
    std::string bank;
    MidiMapping loadMapping;  // empty (event type 0, no action name) when none loads it
    bool builtIn = false;     // kind 0
    bool addOn = false;       // kind 1
    bool instrumentAvailable = false;
    std::string instrumentName;
    std::string instrumentVariant;
    std::string instrumentLabel;

    // A user preset (an FXP file of the user's): the only kind that can be
    // renamed, moved or deleted.
    bool isUser() const { return !builtIn && !addOn; }
    bool hasLoadMapping() const { return loadMapping.event.type != 0 && !loadMapping.action.name.empty(); }
};

class AvailablePresetsListBoxModel : public juce::ListBoxModel, public UILink {
public:
    class RowComponent;

    // The row font is 12.9 points, plain; the list's rows are 18 pixels.
    static constexpr float kRowFontHeight = 12.9f;
    static int rowHeight() { return static_cast<int>(juce::Font(kRowFontHeight).getHeight()) + 6; }

    AvailablePresetsListBoxModel(UILink* parent, const XUIElement& rowTemplate);
    ~AvailablePresetsListBoxModel() override;
    void paramsChanged(const ParamGroupMask&) override {}

    // Refills the entries from the filter and the library.
    void rebuild();
    // The list it drives and the x of the column separators (the header's
    // "Instrument", "Bank" and "MIDI" cells).
    void setListBox(juce::ListBox* list, std::vector<int> columnEdges);
    juce::ListBox* listBox() const { return list_; }

    const std::vector<PresetListEntry>& entries() const { return entries_; }
    // The entry of the row, or null out of range.
    const PresetListEntry* entry(int row) const;
    // The library preset of the row's entry, or null.
    const Preset* libraryPreset(int row) const;
    const juce::Font& rowFont() const { return font_; }
    const XUIElement& rowTemplate() const { return rowTemplate_; }
    // Whether the row shows the live preset (same bank and name).
    bool isLive(int row) const;

    // Loads the row's preset (freeze filter honoured); false when it is gone.
    bool loadRow(int row);
    // Loads backup k (1 to 3) of the row's preset file under the library
    // preset's name and bank, all groups; nothing for a backup that is
    // missing, not a regular file or unreadable.
    void loadBackupCopy(int row, int k);

    int getNumRows() override { return static_cast<int>(entries_.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void listBoxItemClicked(int row, const juce::MouseEvent&) override;
    void returnKeyPressed(int lastRow) override;

private:
    std::vector<PresetListEntry> entries_;
    juce::Font font_{kRowFontHeight, juce::Font::plain};
    juce::ListBox* list_ = nullptr;  // not owned
    std::vector<int> columnEdges_;
    XUIElement rowTemplate_;
};

}  // namespace qndl
