// SPDX-License-Identifier: GPL-3.0-or-later
// The clip lamp of the level meter (`VUMeterClip`): its "foreground"
// picture at full opacity while the count is 10 or more, fading linearly
// over the last ten counts, nothing at 0. It starts at 20, so the lamp
// shows when the window opens and goes out within 800 ms.
//
// Threads: message
//
// Failures: a missing "foreground" layer ends the process.
//
//     VUMeterClip lamp(meterSection.findSection("vumeter_clip", false, false));
//     lamp.setClipCount(20);   // an over
#pragma once

#include "gui/xui_element.h"
#include "gui/xui_image_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class VUMeterClip : public juce::Component, public juce::SettableTooltipClient {
public:
    static constexpr int kLitTicks = 20;

    explicit VUMeterClip(const XUIElement& section);

    int getClipCount() const { return clipCount_; }
    // Repaints when the count changed.
    void setClipCount(int count);
    // The lamp's opacity for the current count, 0..1.
    float getOpacity() const;

    void paint(juce::Graphics& g) override;

private:
    XUIImageRef image_;
    int clipCount_ = kLitTicks;
};

}  // namespace qndl
