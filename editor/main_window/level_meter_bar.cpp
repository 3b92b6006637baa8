// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/level_meter_bar.h"

namespace qndl {

VUMeterBar::VUMeterBar(const XUIElement& section) {
    setBounds(section.getBounds());
    setName(section.getId());
    limiterWidth_ = getWidth() - 1;
}

void VUMeterBar::setWidths(int levelWidth, int limiterWidth) {
    levelWidth_ = levelWidth;
    limiterWidth_ = limiterWidth;
}

void VUMeterBar::paint(juce::Graphics&) {}

}  // namespace qndl
