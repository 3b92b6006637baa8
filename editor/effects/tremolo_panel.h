// SPDX-License-Identifier: GPL-3.0-or-later
// The tremolo's panel of the effects page (`TremoloSubPanel`, section
// "tremolo"): depth and rate (73, 74), the mono switch (75), the tempo-sync
// button (76), its on/off switch (72) and the exit button, which the page
// listens to. The sync button reads the Tremolo Sync text ("Off", "16d" ...
// "1/8t"; any value outside 0..24 reads "Off") and follows every announced
// tremolo change (group 95); a click opens the menu of the 25 choices,
// whose answer is stored, told to the host as one gesture and announced
// (105, the panel included). Dismissing it changes nothing.
//
// Threads: message
//
// Failures: a missing widget id ends the process with the toolkit's text.
//
//     TremoloSubPanel tremolo(&mainLink, effects.findSection("tremolo", false, false));
#pragma once

#include "editor/main_window/param_button.h"
#include "editor/main_window/param_slider.h"
#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class TremoloSubPanel : public XUISection, public UILink, public juce::Button::Listener {
public:
    static constexpr int kSyncParam = 76;
    static constexpr int kSyncChoices = 25;

    TremoloSubPanel(UILink* parent, const XUIElement& section);
    ~TremoloSubPanel() override;

    void buttonClicked(juce::Button* button) override;
    void paramsChanged(const ParamGroupMask& groups) override;

    XUIButton* exitButton() const { return exit_.get(); }
    XUIButton* syncButton() const { return sync_.get(); }

    // The menu's answer: 1 to 25 stores 0 to 24; anything else nothing.
    void syncMenuAnswered(int result);

private:
    void refreshSyncLabel();

    std::unique_ptr<XUIParamSlider> depth_;
    std::unique_ptr<XUIParamSlider> rate_;
    std::unique_ptr<XUIParamButton> mono_;
    std::unique_ptr<XUIButton> sync_;
    std::unique_ptr<XUIButton> exit_;
    std::unique_ptr<XUIParamButton> onOff_;
    int shownSync_ = -1;
};

}  // namespace qndl
