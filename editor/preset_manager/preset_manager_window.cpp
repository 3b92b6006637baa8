// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/preset_manager_window.h"

#include "editor/main_window/panel_size.h"
#include "editor/preset_filter.h"
#include "editor/preset_manager/current_preset_view.h"
#include "editor/preset_manager/instrument_bank_filter.h"
#include "editor/preset_manager/preset_list_header.h"
#include "editor/preset_manager/preset_list_model.h"
#include "editor/preset_manager/preset_search_box.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "editor/window_messages.h"
#include "gui/detach_button.h"
#include "gui/look_and_feel.h"
#include "gui/xui_description.h"
#include "params/sync/all_user_params_record.h"
#include "presets/presets_manager.h"

namespace qndl {
namespace {

// Builds the preset manager panel from a layout section and keeps its list in step with the
// library, the filter and the live preset. The change handlers first call rebuild, which has the
// model remake its entries, and then refresh the list box; the handlers other than the one for
// library changes do this through selectLivePreset, which also picks the row. The name filter's
// text lives in the shared PresetFilter: typing stores it there, and selectLivePreset copies it
// back into the field silently, so the two directions don't trigger each other.
constexpr float kCaptionHeight = 11.0f;
constexpr int kScrollBarThickness = 10;

PresetsManager& libraryOf(const UILink& link) { return link.manager()->processor().getPresetsManager(); }

}  // namespace

// The parent's manager must have a preset filter, since the header takes it by reference and the
// window connects to its signal; createPresetManagerWindow checks this before it constructs. The
// sections are looked up in turn, and selectLivePreset comes last because it uses the model, the
// list box and the search box.
ObfPMComp::ObfPMComp(UILink* parent, const XUIElement& section) : XUISection(section), UILink(parent) {
    getProperties().set("IsBalloonContainer", true);
    setFocusContainer(true);
    setOpaque(true);
    setBufferedToImage(true);
    setWantsKeyboardFocus(true);

    exitButton_ = std::make_unique<XUIButton>(section.findButton("exit_button", false));
    exitButton_->addListener(this);
    addAndMakeVisible(*exitButton_);

    detach_ = std::make_unique<DetachButton>(this, manager()->windowManager());
    detach_->setBounds(getLocalBounds());
    addAndMakeVisible(*detach_);

    const XUIElement presetsList = section.findSection("presets_list", false, false);
    // The model is made before the list box, which keeps a plain pointer to it and asks it for the
    // rows.
    model_ = std::make_unique<AvailablePresetsListBoxModel>(this, presetsList.findSection("row0", false, false));
    list_ = std::make_unique<juce::ListBox>(juce::String(), model_.get());
    list_->setBounds(presetsList.getBounds());
    list_->setRowHeight(AvailablePresetsListBoxModel::rowHeight());
    // The list box paints no background of its own, so the rounded white box that paint draws in
    // the same bounds shows through behind the rows.
    list_->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list_->getViewport()->setScrollBarThickness(kScrollBarThickness);
    addAndMakeVisible(*list_);
    auto header = std::make_unique<ObfAPLBH>(presetsList.findSection("header", false, false), *manager()->presetFilter());
    // The plain pointer is taken before the move, after which the local owner is empty. The list
    // box owns the header from then on, and header_ is valid as long as list_ lives.
    header_ = header.get();
    list_->setHeaderComponent(std::move(header));
    // The rows share the header's column edges, so this has to wait until the header exists.
    model_->setListBox(list_.get(), header_->columnEdges());

    const XUIElement filterSection = section.findSection("instrument_and_bank_filter", false, false);
    filterArea_ = filterSection.getBounds();
    filterView_ = std::make_unique<InstrumentAndBankFilterView>(this, filterSection);
    addAndMakeVisible(*filterView_);
    presetInfo_ = std::make_unique<CurrentPresetInfoView>(this, section.findSection("preset_info", false, false));
    addAndMakeVisible(*presetInfo_);

    libraryOf(*this).listsChanged.connect(this, &ObfPMComp::onPresetListsChanged);
    manager()->presetFilter()->changed.connect(this, &ObfPMComp::onPresetFilterChanged);

    searchBox_ = std::make_unique<ObfSBoxC>(section.findSection("search_box", false, false), this);
    addAndMakeVisible(*searchBox_);

    selectLivePreset();
}

ObfPMComp::~ObfPMComp() {
    guard_.check();
    setVisible(false);
    // The signals are cut before the members go, so that a library or filter change can't call a
    // handler whose list or model is already destroyed.
    disconnectAll();
    exitButton_.reset();
    detach_.reset();
    // The list box goes before the model it points to, and takes the header with it.
    list_.reset();
    model_.reset();
    filterView_.reset();
    searchBox_.reset();
    presetInfo_.reset();
}

void ObfPMComp::rebuild() { model_->rebuild(); }

// Works without selectLivePreset, so a rescan neither moves the selection to the live preset nor
// rewrites the search text.
void ObfPMComp::onPresetListsChanged() {
    guard_.check();
    rebuild();
    list_->updateContent();
    list_->repaint();
}

void ObfPMComp::onPresetFilterChanged() {
    guard_.check();
    rebuild();
    selectLivePreset();
}

// Finds the row by a linear search over the model's entries and takes the first match. Name and
// bank must both agree, because two banks may hold presets of the same name. The entries have to
// be current, so callers that change what is listed call rebuild first.
void ObfPMComp::selectLivePreset() {
    Aup& aup = manager()->aup();
    const AupLock lock(aup, aup_level::kValues);
    const std::string name = aup.presetInfo().name;
    const std::string bank = aup.presetInfo().bank;
    int live = -1;
    const auto& entries = model_->entries();
    for (size_t i = 0; i < entries.size() && live < 0; ++i)
        if (entries[i].name == name && entries[i].bank == bank) live = static_cast<int>(i);
    // The list box caches its row count and ignores a selection beyond it. If the filter widens
    // from 3 rows to 40 and the live preset is at row 20, selectRow works only after this update.
    list_->updateContent();
    list_->repaint();
    // The false lets the list scroll until the row is visible; the true drops the earlier
    // selection.
    list_->selectRow(live, false, true);
    // An index of -1 names no row, so the earlier selection is cleared explicitly.
    if (live < 0) list_->deselectAllRows();
    // The false suppresses the change message, so textEditorTextChanged isn't called and no second
    // rebuild starts. When the call comes from typing, the field already holds this text.
    if (PresetFilter* filter = manager()->presetFilter()) searchBox_->editor().setText(filter->nameFilter, false);
}

void ObfPMComp::paramsChanged(const ParamGroupMask& mask) {
    guard_.check();
    // Entries carry the MIDI mapping that loads them as well as the preset's identity, so both
    // groups matter here. Other parameter changes leave the list alone.
    if (!mask.testGroup(group::kPresetInfo) && !mask.testGroup(group::kMappingSet)) return;
    rebuild();
    selectLivePreset();
}

void ObfPMComp::buttonClicked(juce::Button* button) {
    guard_.check();
    if (button == exitButton_.get()) showPresetManagerWindow(window_mode::kHide);
}

bool ObfPMComp::keyPressed(const juce::KeyPress& key) {
    // The comparison includes the modifier keys, so Escape with Shift isn't taken. Returning false
    // passes the key on to the parent components.
    if (key != juce::KeyPress(juce::KeyPress::escapeKey)) return false;
    showPresetManagerWindow(window_mode::kHide);
    return true;
}

void ObfPMComp::textEditorTextChanged(juce::TextEditor& editor) {
    // searchBox_ is null while the box is being constructed or destroyed, and a text change in
    // that time is ignored.
    if (searchBox_ == nullptr || &editor != &searchBox_->editor()) return;
    // The other views of the filter read the name when they next look.
    if (PresetFilter* filter = manager()->presetFilter()) filter->nameFilter = editor.getText();
    rebuild();
    selectLivePreset();
}

void ObfPMComp::paint(juce::Graphics& g) {
    guard_.check();
    XUISection::paint(g);
    if (!SnvLookAndFeel::hasInstance()) return;
    SnvLookAndFeel& look = *SnvLookAndFeel::getInstance();
    // The frame takes its width from the filter section, one pixel wider on both sides, and its
    // height from the list, so the two boxes line up at top and bottom. A section from x 10 to 160
    // gives a frame from 9 to 161.
    const juce::Rectangle<int> filterFrame = juce::Rectangle<int>::leftTopRightBottom(
        filterArea_.getX() - 1, list_->getY(), filterArea_.getRight() + 1, list_->getBottom());
    const XUIDescription* description = getThemeDescription();
    const juce::Colour fill = description != nullptr ? description->findColour("presets_filter_bg")
                                                     : juce::Colours::darkgrey;
    look.drawRoundedBox(g, filterFrame, fill, juce::Colours::white);
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(kCaptionHeight, juce::Font::plain));
    g.drawSingleLineText("Filter displayed presets", filterFrame.getX() + 5, filterFrame.getY() + 10);
    look.drawRoundedBox(g, list_->getBounds(), juce::Colours::white, juce::Colours::black.withAlpha(0.5f));
}

// The lookups are chained so that a missing parent, manager, layout, filter or section leaves the
// element empty and leads to the plain panel. The result is therefore not null, but it is an
// ObfPMComp only when the section was found.
juce::Component* createPresetManagerWindow(UILink* parent) {
    SonavireUIManager* manager = parent != nullptr ? parent->manager() : nullptr;
    XUIElement section;
    if (manager != nullptr && manager->layout() != nullptr && manager->presetFilter() != nullptr) {
        const XUIElement main = manager->layout()->getRootElement().findSection("main", false, true);
        if (!main.isEmpty()) section = main.findSection("presets_manager", false, true);
    }
    if (!section.isEmpty()) return new ObfPMComp(parent, section);
    // A layout without the window (the tests' small one): an empty panel.
    auto* panel = new juce::Component;
    panel->setBounds(layoutSize(parent, {"main", "presets_manager"}, {0, 0, 640, 320}));
    return panel;
}

}  // namespace qndl
