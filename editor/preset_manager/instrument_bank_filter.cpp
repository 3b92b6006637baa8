// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/instrument_bank_filter.h"

#include "editor/preset_filter.h"
#include "editor/preset_manager/bank_list_content.h"
#include "editor/preset_manager/instrument_list_content.h"
#include "editor/ui_manager.h"
#include "gui/gui_utils.h"
#include "presets/presets_manager.h"

namespace qndl {
namespace {

// Lays out two filter lists under their headers and connects the header buttons to the shared
// preset filter. The lists edit the filter themselves, and this view flips only the two enabled
// flags. When a list is rebuilt to a new size, the component listener runs layoutLists again,
// which divides the height between the two viewports. Ticks follow the filter's changed signal, so
// clicks made here and in the lists end in the same update.
constexpr float kSwitchFontHeight = 11.0f;
constexpr int kBottomMargin = 3;
constexpr int kTextGap = 4;
constexpr int kStepX = 10;
constexpr int kStepY = 18;

std::unique_ptr<XUIButton> makeSwitch(juce::Component& header, const XUIElement& element, const char* text,
                                      juce::Button::Listener* listener) {
    auto button = std::make_unique<XUIButton>(element.findButton("enable_button", false));
    // The switch's text stands right of its box, up to the folder button.
    const int box = button->getWidth();
    const int right = element.findButton("browse_button", false).getX() - kTextGap;
    // Widening the button makes its text clickable too. With x 5, a box of 14 and the folder
    // button at 150, the right limit is 146, so the button becomes 141 wide and its text area
    // starts at 18 with width 123. The maximum keeps the box whole when there is no room.
    button->setSize(std::max(box, right - button->getX()), button->getHeight());
    button->textArea = {box + kTextGap, 0, std::max(0, button->getWidth() - box - kTextGap), button->getHeight()};
    button->textJustification = juce::Justification::centredLeft;
    button->setButtonText(text);
    button->textColour = juce::Colours::white;
    button->textFont = juce::Font(kSwitchFontHeight, juce::Font::bold);
    button->addListener(listener);
    header.addAndMakeVisible(*button);
    return button;
}

std::unique_ptr<XUIButton> makeFolderButton(juce::Component& header, const XUIElement& element,
                                            const FilePath& folder, juce::Button::Listener* listener) {
    auto button = std::make_unique<XUIButton>(element.findButton("browse_button", false));
    std::string path = folder.toString();
    // Adds the slash only where it is missing, so "/a/b" and "/a/b/" both read "/a/b/" in the
    // tooltip.
    if (!path.empty() && path.back() != '/') path += '/';
    button->setTooltip(juce::String::fromUTF8(("Open the folder '" + path + "' in your file manager").c_str()));
    button->addListener(listener);
    header.addAndMakeVisible(*button);
    return button;
}

}  // namespace

InstrumentAndBankFilterView::InstrumentAndBankFilterView(UILink* parent, const XUIElement& section)
    : XUISection(section), UILink(parent), filter_(*manager()->presetFilter()) {
    const XUIElement instrumentHeader = section.findSection("instr_header", false, false);
    const XUIElement bankHeader = section.findSection("bank_header", false, false);
    instrumentHeader_ = std::make_unique<XUISection>(instrumentHeader);
    allInstruments_ = makeSwitch(*instrumentHeader_, instrumentHeader, "All instruments", this);
    addonsFolder_ = makeFolderButton(*instrumentHeader_, instrumentHeader, getUserAddonsFolder(), this);
    bankHeader_ = std::make_unique<XUISection>(bankHeader);
    allBanks_ = makeSwitch(*bankHeader_, bankHeader, "All banks", this);
    presetsFolder_ = makeFolderButton(*bankHeader_, bankHeader, getUserPresetsFolder(), this);

    auto instruments = std::make_unique<InstrumentListContent>(*this, section.findSection("instr_list", false, false));
    auto banks = std::make_unique<BankListContent>(*this, section.findSection("bank_list", false, false));
    // Plain pointers are kept because ownership passes to the viewports below. They stay valid
    // only as long as those viewports do.
    instrumentList_ = instruments.get();
    bankList_ = banks.get();
    // A list changes its own size in finishRebuild, and this is how the view learns of it.
    instrumentList_->addComponentListener(this);
    bankList_->addComponentListener(this);
    instrumentViewport_ = std::make_unique<juce::Viewport>(juce::String());
    // The flag true makes the viewport delete the list, hence the release of the unique pointer.
    instrumentViewport_->setViewedComponent(instruments.release(), true);
    bankViewport_ = std::make_unique<juce::Viewport>(juce::String());
    bankViewport_->setViewedComponent(banks.release(), true);

    filter_.changed.connect(this, &InstrumentAndBankFilterView::onPresetFilterChanged);
    // Needs the headers, lists and viewports to exist. It also sets the first ticks of the
    // switches, through onPresetFilterChanged.
    layoutLists();
    addAndMakeVisible(*instrumentHeader_);
    addAndMakeVisible(*instrumentViewport_);
    addAndMakeVisible(*bankHeader_);
    addAndMakeVisible(*bankViewport_);
}

InstrumentAndBankFilterView::~InstrumentAndBankFilterView() {
    disconnectAll();
    // Must happen before the viewports are reset, as they delete the lists these pointers refer
    // to.
    instrumentList_->removeComponentListener(this);
    bankList_->removeComponentListener(this);
    allInstruments_.reset();
    addonsFolder_.reset();
    allBanks_.reset();
    presetsFolder_.reset();
    instrumentHeader_.reset();
    bankHeader_.reset();
    instrumentViewport_.reset();
    bankViewport_.reset();
}

void InstrumentAndBankFilterView::layoutLists() {
    const int h = getHeight();
    instrumentList_->setTopLeftPosition(0, 0);
    instrumentViewport_->setTopLeftPosition(0, instrumentHeader_->getBottom());
    // With height 400 and a header of 20, a bank list of 100 gives max(277, 200) = 277 and fits
    // completely. A list of 300 gives max(77, 200) = 200, which leaves its viewport 177 high, so
    // it scrolls.
    const int bankTop = std::max(h - bankList_->getHeight() - bankHeader_->getHeight() - kBottomMargin, h / 2);
    bankHeader_->setTopLeftPosition(0, bankTop);
    bankList_->setTopLeftPosition(0, 0);
    bankViewport_->setTopLeftPosition(0, bankTop + bankHeader_->getHeight());
    const int scrollBar = getLookAndFeel().getDefaultScrollbarWidth();
    // The scroll bar's width is added so that the bar stands beside the toggles and not over them.
    // The height runs down to the bank header, which is why that header is placed first.
    instrumentViewport_->setSize(scrollBar + instrumentList_->getWidth(),
                                 std::max(0, bankHeader_->getY() - instrumentViewport_->getY()));
    bankViewport_->setSize(scrollBar + bankList_->getWidth(), std::max(0, h - bankViewport_->getY() - kBottomMargin));
    instrumentViewport_->setSingleStepSizes(kStepX, kStepY);
    bankViewport_->setSingleStepSizes(kStepX, kStepY);
    onPresetFilterChanged();
}

void InstrumentAndBankFilterView::onPresetFilterChanged() {
    // The switch means "no restriction", so its tick is the inverse of the flag.
    allBanks_->setToggleState(!filter_.bankFilterEnabled, juce::dontSendNotification);
    allInstruments_->setToggleState(!filter_.instrumentFilterEnabled, juce::dontSendNotification);
}

void InstrumentAndBankFilterView::componentMovedOrResized(juce::Component&, bool, bool wasResized) {
    // Moves are ignored because scrolling moves a list, and so does layoutLists itself. Reacting
    // to them would lay out again on each scroll step.
    if (wasResized) layoutLists();
}

void InstrumentAndBankFilterView::buttonClicked(juce::Button* button) {
    if (button == allBanks_.get()) {
        // Only the flag flips and the keys are left alone, so switching the part on again restores
        // the earlier choice.
        filter_.bankFilterEnabled = !filter_.bankFilterEnabled;
    } else if (button == allInstruments_.get()) {
        filter_.instrumentFilterEnabled = !filter_.instrumentFilterEnabled;
    } else if (button == addonsFolder_.get()) {
        openPathInFileBrowser(getUserAddonsFolder(), true);
    } else if (button == presetsFolder_.get()) {
        openPathInFileBrowser(getUserPresetsFolder(), true);
    }
    // Reaches this view and both lists. After "All banks" switches the part off, the bank toggles
    // lose their ticks and the switch gains its own.
    filter_.changed.emit();
}

}  // namespace qndl
