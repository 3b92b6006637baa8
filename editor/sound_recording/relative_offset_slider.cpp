// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/relative_offset_slider.h"

namespace qndl {

// Takes its range from the scale it is given, so the limits agree with the two mappings that ask
// the same scale; that scale must not be null, as it is dereferenced here.
RelativeOffsetSlider::RelativeOffsetSlider(const XUIElement& element, std::unique_ptr<Param01Interpolator> scale)
    : XUISlider(element), scale_(std::move(scale)) {
    minimum = scale_->minimum();
    maximum = scale_->maximum();
    setValue(0.0, false);
}

double RelativeOffsetSlider::proportionToValue(double p) { return scale_->unitToValueChecked(p, true); }
double RelativeOffsetSlider::valueToProportion(double v) { return scale_->valueToUnitChecked(v, true); }

}  // namespace qndl
