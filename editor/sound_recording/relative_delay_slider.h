// SPDX-License-Identifier: GPL-3.0-or-later
// The delay offset of several mixer routes (DelayRelativeSlider): -0.25 to
// +0.25 s on the delay parameter's own signed power scale (centre 0, a
// quarter of the travel from it +-0.025 s, the ends +-0.25 s), reading as
// the delay parameter does ("+0.0120 s", "0 s").
// Threads: message
//     DelayRelativeSlider delay(settingsSection.findSlider("delay_slider", false));
#pragma once

#include "gui/xui_slider.h"
#include "params/table/param_interpolators.h"

#include <memory>

namespace qndl {

class DelayRelativeSlider : public XUISlider {
public:
    explicit DelayRelativeSlider(const XUIElement& element);
    DelayRelativeSlider(const DelayRelativeSlider&) = delete;
    DelayRelativeSlider& operator=(const DelayRelativeSlider&) = delete;

    double proportionToValue(double p) override;
    double valueToProportion(double v) override;
    juce::String getTextFromValue(double v) override;

private:
    std::unique_ptr<Param01Interpolator> scale_;
};

}  // namespace qndl
