// SPDX-License-Identifier: GPL-3.0-or-later
// The preset manager's view of the live preset (CurrentPresetInfoView),
// built from "preset_info": the instrument's picture (scaled to fit,
// centred, corners rounded), its label, version and description, and the
// preset's name, author and comment (shown literally, never as markup).
// Its "edit" button opens the preset metadata dialog. It follows changes
// of the instrument (group 0) and of the preset information (group 80).
//
// Threads: message
//
// An instrument that is not installed reads "???, version: 1.0", without
// picture.
//
//     auto info = std::make_unique<CurrentPresetInfoView>(&window, section.findSection("preset_info", false, false));
#pragma once

#include "editor/ui_link.h"
#include "gui/pico_html_component.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"
#include "params/records/instrument_id.h"

#include <memory>

namespace qndl {

// Where a picture of that size is drawn in the area: scaled to fit,
// centred, never larger than the area; empty for an empty picture.
juce::Rectangle<int> fitPictureInArea(juce::Rectangle<int> area, int width, int height);

class CurrentPresetInfoView : public XUISection, public juce::Button::Listener, public UILink {
public:
    CurrentPresetInfoView(UILink* parent, const XUIElement& element);
    ~CurrentPresetInfoView() override;

    // Reads the live preset and its instrument again and repaints.
    void updateInfo();
    void paramsChanged(const ParamGroupMask& mask) override;
    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;

    // Where the picture is drawn (empty without one).
    juce::Rectangle<int> pictureBounds() const;
    const InstrumentInfo& instrumentInfo() const { return info_; }
    const juce::String& instrumentText() const { return instrumentText_; }
    PicoHtmlComponent& presetText() const { return *html_; }
    XUIButton& editButton() const { return *edit_; }

private:
    InstrumentInfo info_;
    std::unique_ptr<PicoHtmlComponent> html_;
    juce::String instrumentText_;
    juce::TextLayout instrumentLayout_;
    juce::Image* picture_ = nullptr;  // the picture cache's
    juce::Rectangle<int> pictureArea_;
    juce::Rectangle<int> instrumentArea_;
    juce::Rectangle<int> presetArea_;
    std::unique_ptr<XUIButton> edit_;
};

}  // namespace qndl
