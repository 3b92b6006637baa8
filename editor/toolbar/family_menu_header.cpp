// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/family_menu_header.h"

#include "presets/instrument_class.h"

namespace qndl {
namespace {

// Draws a fixed-size, bold family heading for a popup menu, its text looked up once in the
// constructor.
constexpr int kWidth = 200;
constexpr int kHeight = 22;

}  // namespace

InstrumentFamilyMenuHeader::InstrumentFamilyMenuHeader(int family)
    : juce::PopupMenu::CustomComponent(false), text_(getInstrumentFamilyName(family, true)) {}

void InstrumentFamilyMenuHeader::getIdealSize(int& idealWidth, int& idealHeight) {
    idealWidth = kWidth;
    idealHeight = kHeight;
}

void InstrumentFamilyMenuHeader::paint(juce::Graphics& g) {
    g.setColour(findColour(juce::PopupMenu::textColourId));
    g.setFont(juce::Font(14.0f, juce::Font::bold));
    // Follows the actual bounds: at the ideal width of 200 the text has 188 pixels, and a longer
    // name ends in an ellipsis.
    g.drawText(text_, getLocalBounds().reduced(6, 0), juce::Justification::centredLeft, true);
}

}  // namespace qndl
