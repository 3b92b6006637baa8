// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/level_meter_clip.h"

#include <algorithm>

namespace qndl {

// Draws one picture at an opacity derived from a count that its owner lowers; the lamp has no
// timer of its own.
VUMeterClip::VUMeterClip(const XUIElement& section) : image_(section.getStateImage("foreground", {}, {}, true)) {
    setBounds(section.getBounds());
    setName(section.getId());
    setTooltip(section.getTooltip());
}

void VUMeterClip::setClipCount(int count) {
    if (count == clipCount_) return;
    clipCount_ = count;
    repaint();
}

// A count of 4 gives 0.4, while 20 would give 2.0 and is capped at 1.0.
float VUMeterClip::getOpacity() const { return std::min(static_cast<float>(clipCount_) * 0.1f, 1.0f); }

void VUMeterClip::paint(juce::Graphics& g) {
    const float opacity = getOpacity();
    if (opacity <= 0.0f || image_.picture == nullptr) return;
    g.setOpacity(opacity);
    g.drawImageAt(*image_.picture, 0, 0);
    g.setOpacity(1.0f);
}

}  // namespace qndl
