// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/preset_list_header.h"

#include "editor/preset_filter.h"

namespace qndl {
namespace {

// Ties four header buttons to the filter's sort key. A click writes the key and emits the filter's
// changed signal; the same signal comes back to onPresetFilterChanged(), which sets the toggles
// from the key, so the filter alone holds the sort state. The table below and cells_ share their
// index, which cell() and columnEdges() also rely on.
struct Cell {
    const char* element;
    const char* text;
    int position;
    int sortKey;  // -1: keeps the order (and no arrow)
};
constexpr Cell kCells[] = {{"preset_name", "Preset Name", ListBoxHeaderButton::kFirst, 1},
                           {"preset_instrument", "Instrument", ListBoxHeaderButton::kMiddle, 0},
                           {"bank_name", "Bank", ListBoxHeaderButton::kMiddle, 2},
                           {"midimap", "MIDI", ListBoxHeaderButton::kLast, -1}};

}  // namespace

ObfAPLBH::ObfAPLBH(const XUIElement& header, PresetFilter& filter) : XUISection(header), filter_(filter) {
    for (size_t i = 0; i < cells_.size(); ++i) {
        cells_[i] = std::make_unique<ListBoxHeaderButton>(header.findButton(kCells[i].element, false), kCells[i].text,
                                                          kCells[i].position, kCells[i].sortKey >= 0);
        cells_[i]->addListener(this);
        addAndMakeVisible(*cells_[i]);
    }
    filter_.changed.connect(this, &ObfAPLBH::onPresetFilterChanged);
    onPresetFilterChanged();
}

ObfAPLBH::~ObfAPLBH() { disconnectAll(); }

// The key is stored before the signal goes out, because the receivers read it from the filter.
void ObfAPLBH::buttonClicked(juce::Button* button) {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (button == cells_[i].get() && kCells[i].sortKey >= 0) filter_.sortKey = kCells[i].sortKey;
    filter_.changed.emit();
}

// Each untoggled cell goes behind those sent before it, so the last one, "MIDI", ends up at the
// very back. With sort key 2 the order from the front is Bank, Preset Name, Instrument, MIDI.
void ObfAPLBH::onPresetFilterChanged() {
    for (size_t i = 0; i < cells_.size(); ++i)
        cells_[i]->setToggleState(kCells[i].sortKey >= 0 && kCells[i].sortKey == filter_.sortKey,
                                  juce::dontSendNotification);
    // The sort column lies above its neighbours; "MIDI" at the back.
    for (size_t i = 0; i < cells_.size(); ++i)
        if (!cells_[i]->getToggleState()) cells_[i]->toBack();
}

std::vector<int> ObfAPLBH::columnEdges() const {
    return {cells_[1]->getX(), cells_[2]->getX(), cells_[3]->getX()};
}

}  // namespace qndl
