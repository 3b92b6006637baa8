// SPDX-License-Identifier: GPL-3.0-or-later
// One of the main window's four pedals (`PedalButton`), bound to a pedal
// parameter (0..1). A click toggles the pedal fully down or up; a press
// dragged more than 6 pixels starts a host gesture in which each pixel
// down presses it by 0.02 (up releases it); the picture follows the value
// in four steps (below 0.25, 0.5, 0.75, from 0.75 up), one step per
// animation tick, whatever moved the value (leaf 79). ctrl-click starts MIDI
// learning, a right click opens the parameter pop-up.
//
// Threads: message
//
// Failures: a parameter that cannot be read leaves the picture as it is and
// makes a click do nothing. The layout gives each pedal four options.
//
//     PedalButton sustain(&mainLink, main.findButton("pedal4", false), ParamRef(1));
#pragma once

#include "editor/ui_link.h"
#include "gui/animation_timer.h"
#include "gui/xui_button.h"
#include "params/table/param_ref.h"

namespace qndl {

class PedalButton : public XUIButton, public juce::Button::Listener, public UILink, public AnimationTimer {
public:
    PedalButton(UILink* parent, const XUIElement& buttonElement, const ParamRef& param);
    ~PedalButton() override;

    // The picture step of a pedal value: 0 below 0.25, 1 below 0.5, 2 below
    // 0.75, else 3.
    static int stepOf(float value);

    const ParamRef& getParam() const { return param_; }
    int getTargetStep() const { return targetStep_; }
    bool isDragging() const { return dragging_; }

    void buttonClicked(juce::Button* button) override;
    // Reads the value, moves the picture one step towards it and animates
    // the rest of the way.
    void refreshFromValue();
    void paramsChanged(const ParamGroupMask& groups) override;
    void animationTick() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void stepTowardsTarget();
    // The drag's value steps, once the press has moved far enough.
    void followDrag(const juce::MouseEvent& e);

    ParamRef param_;
    bool dragging_ = false;
    // The press was a plain one (not MIDI learn nor the pop-up): only such
    // a press may become a drag or a click. The focus a press gives the
    // button shows it down before mouseDown runs; a modified press undoes
    // that, so that its release clicks nothing.
    bool plainPress_ = false;
    int lastY_ = 0;
    int targetStep_ = 0;
};

}  // namespace qndl
