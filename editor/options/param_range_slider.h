// SPDX-License-Identifier: GPL-3.0-or-later
// A plain JUCE slider over one parameter (ParamJuceSlider): its position is
// the parameter's unit scale from 0 to 1, its text the parameter's real
// value ("N/A" without a parameter). Typed text is read by the parameter
// (special words included), else as a plain number, and clamped to the
// slider. The wheel scrolls whatever holds the slider and never moves it;
// the tooltip also covers the value box, after look-and-feel changes too.
// Threads: message
//     ParamJuceSlider slider;
//     slider.setParamRef(rule.action.param);
//     slider.setRange(0.0, 1.0, 0.0);
#pragma once

#include "params/table/param_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class ParamJuceSlider : public juce::Slider {
public:
    ParamJuceSlider() = default;

    void setParamRef(const ParamRef& ref) { ref_ = ref; }
    const ParamRef& paramRef() const { return ref_; }

    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void lookAndFeelChanged() override;
    double getValueFromText(const juce::String& text) override;
    juce::String getTextFromValue(double value) override;
    void setTooltip(const juce::String& text) override;

private:
    void shareTooltip();

    ParamRef ref_;
};

}  // namespace qndl
