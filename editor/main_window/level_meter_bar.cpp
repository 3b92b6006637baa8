// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/level_meter_bar.h"

namespace qndl {

// Keeps two pixel widths and reveals that much of two pictures, one growing from the left and the
// other from the right.
VUMeterBar::VUMeterBar(const XUIElement& section)
    : foregroundImage_(section.getStateImage("foreground", {}, {}, true)),
      limiterImage_(section.getStateImage("limiter", {}, {}, true)) {
    setBounds(section.getBounds());
    setName(section.getId());
    setTooltip(section.getTooltip());
    // Starts with the limiter part at its full reach, the same width less one that the meter
    // scales to, until the first setWidths call.
    limiterWidth_ = getWidth() - 1;
}

void VUMeterBar::setWidths(int levelWidth, int limiterWidth) {
    if (levelWidth == levelWidth_ && limiterWidth == limiterWidth_) return;
    levelWidth_ = levelWidth;
    limiterWidth_ = limiterWidth;
    repaint();
}

void VUMeterBar::paint(juce::Graphics& g) {
    const juce::Image* foreground = foregroundImage_.picture;
    const int foregroundHeight = foreground != nullptr ? foreground->getHeight() : 0;
    if (levelWidth_ > 0 && foreground != nullptr)
        g.drawImage(*foreground, 0, 0, levelWidth_, foregroundHeight, 0, 0, levelWidth_, foregroundHeight);
    const juce::Image* limiter = limiterImage_.picture;
    if (limiterWidth_ > 0 && limiter != nullptr) {
        const int x = getWidth() - limiterWidth_;
        // Centres the limiter picture on the foreground's height: 20 against 12 gives y = 4.
        const int y = (foregroundHeight - limiter->getHeight()) / 2;
        // Source and target share the same x, so the picture is uncovered in place and does not
        // slide: width 100 and limiter 20 draw columns 80 to 99.
        g.drawImage(*limiter, x, y, limiterWidth_, limiter->getHeight(), x, 0, limiterWidth_, limiter->getHeight());
    }
}

}  // namespace qndl
