// SPDX-License-Identifier: GPL-3.0-or-later
// The reverb's panel of the effects page (`ReverbSubPanel`, section
// "reverb"): weight, duration and room dimensions (70, 69, 71), the
// presets button, its on/off switch (68) and the exit button, which the
// page listens to. The presets button names the room preset that matches
// the three values (else "Presets") and follows every announced reverb
// change (group 94); a click opens the menu of the twelve presets, whose
// answer stores weight, duration and room, tells the host one gesture for
// each and announces group 94 (the panel included). Dismissing it changes
// nothing.
//
// Threads: message
//
// Failures: a missing widget id ends the process with the toolkit's text.
//
//     ReverbSubPanel reverb(&mainLink, effects.findSection("reverb", false, false));
#pragma once

#include "editor/main_window/param_button.h"
#include "editor/main_window/param_slider.h"
#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class ReverbSubPanel : public XUISection, public UILink, public juce::Button::Listener {
public:
    static constexpr int kDurationParam = 69;
    static constexpr int kWeightParam = 70;
    static constexpr int kRoomParam = 71;
    static constexpr int kReverbSettings = 94;

    ReverbSubPanel(UILink* parent, const XUIElement& section);
    ~ReverbSubPanel() override;

    void buttonClicked(juce::Button* button) override;
    void paramsChanged(const ParamGroupMask& groups) override;

    XUIButton* exitButton() const { return exit_.get(); }
    XUIButton* presetsButton() const { return presets_.get(); }

    // The menu's answer: 1 to 12 applies that preset; anything else nothing.
    void presetMenuAnswered(int result);

private:
    void refreshPresetLabel();

    std::unique_ptr<XUIParamSlider> weight_;
    std::unique_ptr<XUIParamSlider> duration_;
    std::unique_ptr<XUIParamSlider> room_;
    std::unique_ptr<XUIButton> presets_;
    std::unique_ptr<XUIButton> exit_;
    std::unique_ptr<XUIParamButton> onOff_;
    float shownDuration_ = -1.0f;
    float shownRoom_ = -1.0f;
    float shownWeight_ = -1.0f;
};

}  // namespace qndl
