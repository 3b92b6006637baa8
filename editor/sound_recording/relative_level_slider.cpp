// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/relative_level_slider.h"

namespace qndl {

DecibelsRelativeSlider::DecibelsRelativeSlider(const XUIElement& element)
    : XUISlider(element), scale_(ParamSignedPowInterpolator::create(6.0, 60.0, 6.0)) {
    minimum = scale_->minimum();
    maximum = scale_->maximum();
    setValue(0.0, false);
}

double DecibelsRelativeSlider::proportionToValue(double p) { return scale_->unitToValueChecked(p, true); }
double DecibelsRelativeSlider::valueToProportion(double v) { return scale_->valueToUnitChecked(v, true); }
juce::String DecibelsRelativeSlider::getTextFromValue(double v) { return juce::String::formatted("%+2.1f dB", v); }

}  // namespace qndl
