// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/relative_delay_slider.h"

#include "params/table/param_ref.h"

namespace qndl {

DelayRelativeSlider::DelayRelativeSlider(const XUIElement& element)
    : RelativeOffsetSlider(element, ParamSignedPowInterpolator::create(0.025, 0.25, 0.01)) {}

juce::String DelayRelativeSlider::getTextFromValue(double v) {
    // Any route's delay key gives the delay parameter's text.
    return juce::String::fromUTF8(ParamRef({88, 4096, 96, 4096}).valueToText(v, true).c_str());
}

}  // namespace qndl
