// SPDX-License-Identifier: GPL-3.0-or-later
// The bar of the level meter (`VUMeterBar`): the part of its "foreground"
// picture from the left edge to the level width, and the part of its
// "limiter" picture from the right edge back by the limiter width, each at
// its own place. The meter sets the widths; the bar only draws.
//
// Threads: message
//
// Failures: a missing "foreground" or "limiter" layer ends the process.
//
//     VUMeterBar bar(meterSection.findSection("vumeter_bar", false, false));
//     bar.setWidths(40, 0);
#pragma once

#include "gui/xui_element.h"
#include "gui/xui_image_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class VUMeterBar : public juce::Component, public juce::SettableTooltipClient {
public:
    explicit VUMeterBar(const XUIElement& section);

    int getLevelWidth() const { return levelWidth_; }
    int getLimiterWidth() const { return limiterWidth_; }
    // Stores both widths (pixels) and repaints when either changed.
    void setWidths(int levelWidth, int limiterWidth);

    void paint(juce::Graphics& g) override;

private:
    XUIImageRef foregroundImage_;
    XUIImageRef limiterImage_;
    int levelWidth_ = 0;
    int limiterWidth_ = 0;
};

}  // namespace qndl
