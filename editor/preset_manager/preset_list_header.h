// SPDX-License-Identifier: GPL-3.0-or-later
// The preset list's header (ObfAPLBH), built from "header" inside
// "presets_list": the cells "Preset Name", "Instrument", "Bank" and
// "MIDI". A click on one of the first three sorts the list by it (sort
// keys 1, 0 and 2); "MIDI" keeps the order. Every click emits the filter's
// changed signal, so the list is rebuilt. The cell of the current sort key
// is toggled on and stands above the others; "MIDI" is never toggled and
// has no arrow.
//
// Threads: message
//
//     auto header = std::make_unique<ObfAPLBH>(presetsList.findSection("header", false, false), filter);
//     list.setHeaderComponent(std::move(header));
#pragma once

#include "bas/signals.h"
#include "editor/preset_manager/list_header_button.h"
#include "gui/xui_section.h"

#include <array>
#include <memory>
#include <vector>

namespace qndl {

class PresetFilter;

class ObfAPLBH : public XUISection, public juce::Button::Listener, public sigslot::HasSlots {
public:
    ObfAPLBH(const XUIElement& header, PresetFilter& filter);
    ~ObfAPLBH() override;

    void buttonClicked(juce::Button* button) override;
    // Toggles the cell of the filter's sort key (and brings it to the front).
    void onPresetFilterChanged();

    // The cells in order: name, instrument, bank, MIDI.
    ListBoxHeaderButton& cell(int index) const { return *cells_[static_cast<size_t>(index)]; }
    // The left edges of the instrument, bank and MIDI cells.
    std::vector<int> columnEdges() const;

private:
    PresetFilter& filter_;
    std::array<std::unique_ptr<ListBoxHeaderButton>, 4> cells_;
};

}  // namespace qndl
