// SPDX-License-Identifier: GPL-3.0-or-later
// What the mixer's relative sliders share (RelativeOffsetSlider): an offset
// on a signed power scale that the slider owns, its rail's centre 0, both
// mappings through the scale with clamping, starting at 0. The two kinds
// (relative_level_slider, relative_delay_slider) give the scale and the
// value text.
// Threads: message
//     class DecibelsRelativeSlider : public RelativeOffsetSlider { ... };
#pragma once

#include "gui/xui_slider.h"
#include "params/table/param_interpolators.h"

#include <memory>

namespace qndl {

class RelativeOffsetSlider : public XUISlider {
public:
    RelativeOffsetSlider(const XUIElement& element, std::unique_ptr<Param01Interpolator> scale);
    RelativeOffsetSlider(const RelativeOffsetSlider&) = delete;
    RelativeOffsetSlider& operator=(const RelativeOffsetSlider&) = delete;

    double proportionToValue(double p) override;
    double valueToProportion(double v) override;

private:
    std::unique_ptr<Param01Interpolator> scale_;
};

}  // namespace qndl
