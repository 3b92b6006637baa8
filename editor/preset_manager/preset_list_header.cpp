// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/preset_list_header.h"

#include "editor/preset_filter.h"

namespace qndl {
namespace {

struct Cell {
    const char* element;
    const char* text;
    int sortKey;  // -1: keeps the order
};
constexpr Cell kCells[] = {
    {"preset_name", "Preset Name", 1}, {"preset_instrument", "Instrument", 0}, {"bank_name", "Bank", 2},
    {"midimap", "MIDI", -1}};

}  // namespace

ObfAPLBH::ObfAPLBH(const XUIElement& header, PresetFilter& filter) : XUISection(header), filter_(filter) {
    for (size_t i = 0; i < cells_.size(); ++i) {
        cells_[i] = std::make_unique<XUIButton>(header.findButton(kCells[i].element, false));
        cells_[i]->setButtonText(kCells[i].text);
        cells_[i]->addListener(this);
        addAndMakeVisible(*cells_[i]);
    }
    filter_.changed.connect(this, &ObfAPLBH::onPresetFilterChanged);
    onPresetFilterChanged();
}

ObfAPLBH::~ObfAPLBH() { disconnectAll(); }

void ObfAPLBH::buttonClicked(juce::Button* button) {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (button == cells_[i].get() && kCells[i].sortKey >= 0) filter_.sortKey = kCells[i].sortKey;
    filter_.changed.emit();
}

void ObfAPLBH::onPresetFilterChanged() {
    for (size_t i = 0; i < cells_.size(); ++i) {
        const bool on = kCells[i].sortKey == filter_.sortKey;
        cells_[i]->setToggleState(on, juce::dontSendNotification);
        if (on) cells_[i]->toFront(false);
    }
}

std::vector<int> ObfAPLBH::columnEdges() const {
    return {cells_[1]->getX(), cells_[2]->getX(), cells_[3]->getX()};
}

}  // namespace qndl
