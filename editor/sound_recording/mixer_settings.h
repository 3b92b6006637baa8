// SPDX-License-Identifier: GPL-3.0-or-later
// The level and delay settings of the selected mixer routes
// (MixerSettingsComponent): hidden without a selection; one route gets
// parameter sliders on its level and delay.
// Threads: message
// Failure: a missing slider ends the process (the layout is linted).
//     MixerSettingsComponent settings(&link, lower.findSection("mixer_settings", false, false));
//     settings.setSelectedCells({6, 7});
#pragma once

#include "editor/main_window/param_slider.h"
#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <memory>
#include <vector>

namespace qndl {

class MixerSettingsComponent : public XUISection, public UILink {
public:
    MixerSettingsComponent(UILink* parent, const XUIElement& section);
    ~MixerSettingsComponent() override;
    void paramsChanged(const ParamGroupMask&) override {}

    // Cell numbers (microphone x 5 + output), ascending.
    void setSelectedCells(const std::vector<int>& cells);
    const std::vector<int>& selectedCells() const { return cells_; }

    juce::Component* levelSlider() const { return level_.get(); }
    juce::Component* delaySlider() const { return delay_.get(); }

    static ParamRef levelRef(int cell);
    static ParamRef delayRef(int cell);

private:
    XUIElement section_;
    std::vector<int> cells_;
    std::unique_ptr<XUIParamSlider> level_;
    std::unique_ptr<XUIParamSlider> delay_;
};

}  // namespace qndl
