// SPDX-License-Identifier: GPL-3.0-or-later
// The level and delay settings of the routes selected in the mixer matrix
// (MixerSettingsComponent, SelectedMixerCell): hidden without a route; one
// route gets parameter sliders on its level and delay (they write, tell the
// host and announce themselves); several get relative sliders, a level and
// a delay offset starting at 0, added to every route's value as it stood
// when they were last at 0 (clamped to the parameters' ranges), announced
// as group 92. An announcement of 92 from elsewhere puts both offsets back
// to 0 and takes the routes' values as they now stand; an unchanged
// selection keeps its bases.
// Threads: message
// Failure: a missing slider ends the process (the layout is linted); a
// route that cannot be read keeps its base, a failed write is ignored.
//     MixerSettingsComponent settings(&link, lower.findSection("mixer_settings", false, false));
//     settings.setSelectedCells({6, 7});
#pragma once

#include "editor/ui_link.h"
#include "gui/custom_slider.h"
#include "gui/xui_section.h"

#include <memory>
#include <vector>

namespace qndl {

class ParamRef;

struct SelectedMixerCell {
    int microphone = 0;
    int output = 0;
    float baseLevel = 0.0f;  // dB
    float baseDelay = 0.0f;  // s
};

class MixerSettingsComponent : public XUISection, public CustomSliderListener, public UILink {
public:
    MixerSettingsComponent(UILink* parent, const XUIElement& section);
    ~MixerSettingsComponent() override;

    void paramsChanged(const ParamGroupMask& groups) override;
    void sliderValueChanged(CustomSlider* slider) override;

    // Cell numbers (microphone x 5 + output), ascending.
    void setSelectedCells(const std::vector<int>& cells);
    const std::vector<SelectedMixerCell>& selection() const { return records_; }
    std::vector<int> selectedCells() const;
    bool isRelative() const { return relative_; }

    CustomSlider* levelSlider() const { return level_.get(); }
    CustomSlider* delaySlider() const { return delay_.get(); }

    static ParamRef levelRef(int microphone, int output);
    static ParamRef delayRef(int microphone, int output);

private:
    void takeBases();

    XUIElement levelElement_;
    XUIElement delayElement_;
    std::vector<SelectedMixerCell> records_;
    std::unique_ptr<CustomSlider> level_;
    std::unique_ptr<CustomSlider> delay_;
    bool relative_ = false;
};

}  // namespace qndl
