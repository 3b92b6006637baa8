// SPDX-License-Identifier: GPL-3.0-or-later
// The level offset of several mixer routes (DecibelsRelativeSlider): -60 to
// +60 dB on a signed power scale (centre 0, a quarter of the travel from it
// +-6 dB, the ends +-60 dB), reading "+3.0 dB".
// Threads: message
//     DecibelsRelativeSlider level(settingsSection.findSlider("level_slider", false));
#pragma once

#include "editor/sound_recording/relative_offset_slider.h"

namespace qndl {

class DecibelsRelativeSlider : public RelativeOffsetSlider {
public:
    explicit DecibelsRelativeSlider(const XUIElement& element);
    juce::String getTextFromValue(double v) override;
};

}  // namespace qndl
