// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument-family heading of the presets menu
// (InstrumentFamilyMenuHeader): a custom menu item, 200 x 22, that shows
// the family's plural name ("Grand Pianos") in bold and cannot be chosen.
//
// Threads: message
//
//     menu.addCustomItem(100000, std::make_unique<InstrumentFamilyMenuHeader>(0), nullptr);
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class InstrumentFamilyMenuHeader : public juce::PopupMenu::CustomComponent {
public:
    explicit InstrumentFamilyMenuHeader(int family);

    void getIdealSize(int& idealWidth, int& idealHeight) override;
    void paint(juce::Graphics& g) override;

    const juce::String& text() const { return text_; }

private:
    juce::String text_;
};

}  // namespace qndl
