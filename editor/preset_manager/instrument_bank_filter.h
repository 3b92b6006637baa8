// SPDX-License-Identifier: GPL-3.0-or-later
// The filter panel of the preset manager window (InstrumentAndBankFilterView),
// built from "instrument_and_bank_filter": the instruments' list above the
// banks' list, each in a viewport under a header with its "All ..." switch
// (ticked while that part of the filter is off; a click flips the part and
// keeps its choice) and a button that opens the add-ons or the presets
// folder (made first when missing). The bank list grows upwards while it
// leaves the upper half to the instruments, then scrolls. Every click
// emits the filter's changed signal.
//
// Threads: message
//
//     auto view = std::make_unique<InstrumentAndBankFilterView>(&window, section.findSection("instrument_and_bank_filter", false, false));
#pragma once

#include "bas/signals.h"
#include "editor/ui_link.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class BankListContent;
class InstrumentListContent;
class PresetFilter;

class InstrumentAndBankFilterView : public XUISection,
                                    public UILink,
                                    public juce::ComponentListener,
                                    public juce::Button::Listener,
                                    public sigslot::HasSlots {
public:
    InstrumentAndBankFilterView(UILink* parent, const XUIElement& section);
    ~InstrumentAndBankFilterView() override;
    void paramsChanged(const ParamGroupMask&) override {}

    // Places the headers and the viewports after the lists' sizes.
    void layoutLists();
    // Ticks the "All" switches from the filter.
    void onPresetFilterChanged();
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void buttonClicked(juce::Button* button) override;

    XUIButton& allInstrumentsButton() const { return *allInstruments_; }
    XUIButton& allBanksButton() const { return *allBanks_; }
    XUIButton& addonsFolderButton() const { return *addonsFolder_; }
    XUIButton& presetsFolderButton() const { return *presetsFolder_; }
    BankListContent& bankList() const { return *bankList_; }
    InstrumentListContent& instrumentList() const { return *instrumentList_; }
    juce::Component& bankHeader() const { return *bankHeader_; }
    juce::Viewport& bankViewport() const { return *bankViewport_; }

private:
    PresetFilter& filter_;
    std::unique_ptr<XUISection> instrumentHeader_;
    std::unique_ptr<XUISection> bankHeader_;
    std::unique_ptr<XUIButton> allInstruments_;
    std::unique_ptr<XUIButton> addonsFolder_;
    std::unique_ptr<XUIButton> allBanks_;
    std::unique_ptr<XUIButton> presetsFolder_;
    std::unique_ptr<juce::Viewport> instrumentViewport_;
    std::unique_ptr<juce::Viewport> bankViewport_;
    InstrumentListContent* instrumentList_ = nullptr;  // owned by its viewport
    BankListContent* bankList_ = nullptr;              // owned by its viewport
};

}  // namespace qndl
