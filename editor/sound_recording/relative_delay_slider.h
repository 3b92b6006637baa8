// SPDX-License-Identifier: GPL-3.0-or-later
// The delay offset of several mixer routes (DelayRelativeSlider): -0.25 to
// +0.25 s on the delay parameter's own signed power scale (centre 0, a
// quarter of the travel from it +-0.025 s, the ends +-0.25 s), reading as
// the delay parameter does ("+0.0120 s", "0 s").
// Threads: message
//     DelayRelativeSlider delay(settingsSection.findSlider("delay_slider", false));
#pragma once

#include "editor/sound_recording/relative_offset_slider.h"

namespace qndl {

class DelayRelativeSlider : public RelativeOffsetSlider {
public:
    explicit DelayRelativeSlider(const XUIElement& element);
    juce::String getTextFromValue(double v) override;
};

}  // namespace qndl
