// SPDX-License-Identifier: GPL-3.0-or-later
// The preset manager window's content (ObfPMComp) and its builder
// (createPresetManagerWindow): from the layout's "presets_manager"
// section, the exit button, the detach strip, the preset list with its
// header, the instrument and bank filter, the live preset's view and the
// search box of the name filter. The list follows the
// library (a rescan keeps the selected index), the filter and the sort
// order, the live preset (its row is the selection) and the MIDI mapping
// set; typing narrows the list at each keystroke without telling the
// filter's other views. Escape (with the focus inside) and the exit
// button hide the window.
//
// Threads: message
//
// Failures: a corrupted guard word ends the process with
// "corrupted %08x:%08x!!\n"; a missing layout element ends it in the
// element lookup.
//
//     juce::Component* content = createPresetManagerWindow(&editorLink);   // the caller owns it
#pragma once

#include "bas/signals.h"
#include "editor/ui_link.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"
#include "params/sync/guard_word.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class AvailablePresetsListBoxModel;
class CurrentPresetInfoView;
class DetachButton;
class InstrumentAndBankFilterView;
class ObfAPLBH;
class ObfSBoxC;

class ObfPMComp : public XUISection,
                  public UILink,
                  public juce::Button::Listener,
                  public juce::TextEditor::Listener,
                  public sigslot::HasSlots {
public:
    using Guard = GuardWord<0x47294778u, 0xb8294778u>;

    ObfPMComp(UILink* parent, const XUIElement& section);
    ~ObfPMComp() override;

    void onPresetListsChanged();
    void onPresetFilterChanged();
    // Selects the live preset's row (none when it is not listed) and
    // writes the name filter into the search box.
    void selectLivePreset();

    void paramsChanged(const ParamGroupMask& mask) override;
    void buttonClicked(juce::Button* button) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void paint(juce::Graphics& g) override;

    juce::ListBox& list() const { return *list_; }
    AvailablePresetsListBoxModel& model() const { return *model_; }
    ObfAPLBH& header() const { return *header_; }
    ObfSBoxC& searchBox() const { return *searchBox_; }
    InstrumentAndBankFilterView& filterView() const { return *filterView_; }
    CurrentPresetInfoView& presetInfo() const { return *presetInfo_; }
    XUIButton& exitButton() const { return *exitButton_; }

private:
    void rebuild();

    Guard guard_;
    std::unique_ptr<XUIButton> exitButton_;
    std::unique_ptr<DetachButton> detach_;
    std::unique_ptr<AvailablePresetsListBoxModel> model_;
    std::unique_ptr<juce::ListBox> list_;
    ObfAPLBH* header_ = nullptr;  // owned by the list
    std::unique_ptr<InstrumentAndBankFilterView> filterView_;
    std::unique_ptr<CurrentPresetInfoView> presetInfo_;
    std::unique_ptr<ObfSBoxC> searchBox_;
    juce::Rectangle<int> filterArea_;
};

// A new preset manager window content for the link; the caller owns it.
juce::Component* createPresetManagerWindow(UILink* parent);

}  // namespace qndl
