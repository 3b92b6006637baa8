// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/relative_level_slider.h"

namespace qndl {

// Supplies the base slider with a decibel scale and prints the offset with a forced sign, so 0
// reads "+0.0 dB".
DecibelsRelativeSlider::DecibelsRelativeSlider(const XUIElement& element)
    : RelativeOffsetSlider(element, ParamSignedPowInterpolator::create(6.0, 60.0, 6.0)) {}

juce::String DecibelsRelativeSlider::getTextFromValue(double v) { return juce::String::formatted("%+2.1f dB", v); }

}  // namespace qndl
