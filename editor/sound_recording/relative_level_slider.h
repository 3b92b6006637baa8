// SPDX-License-Identifier: GPL-3.0-or-later
// The level offset of several mixer routes (DecibelsRelativeSlider): -60 to
// +60 dB on a signed power scale (centre 0, a quarter of the travel from it
// +-6 dB, the ends +-60 dB), reading "+3.0 dB".
// Threads: message
//     DecibelsRelativeSlider level(settingsSection.findSlider("level_slider", false));
#pragma once

#include "gui/xui_slider.h"
#include "params/table/param_interpolators.h"

#include <memory>

namespace qndl {

class DecibelsRelativeSlider : public XUISlider {
public:
    explicit DecibelsRelativeSlider(const XUIElement& element);
    DecibelsRelativeSlider(const DecibelsRelativeSlider&) = delete;
    DecibelsRelativeSlider& operator=(const DecibelsRelativeSlider&) = delete;

    double proportionToValue(double p) override;
    double valueToProportion(double v) override;
    juce::String getTextFromValue(double v) override;

private:
    std::unique_ptr<Param01Interpolator> scale_;
};

}  // namespace qndl
