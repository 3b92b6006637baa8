// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's output level meter (`VUMeter`): its bar shows the
// output peak from the left and the limiter's gain reduction from the
// right, its lamp lights when the output goes over full scale and fades.
// Every tick of the shared animation timer reads both figures from the
// engine status of the editor-side Aup (level 3); the bar rises at once and
// falls by at most 2 pixels a tick; only what changed repaints.
//
// Threads: message
//
// Failures: a missing "vumeter_bar" or "vumeter_clip" section, or picture
// layer, ends the process through the layout's own messages.
//
//     auto meter = std::make_unique<VUMeter>(&mainLink, main.findSection("vumeter", false, false));
//     main.addAndMakeVisible(*meter);
#pragma once

#include "editor/ui_link.h"
#include "gui/animation_timer.h"
#include "gui/xui_element.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class VUMeterBar;
class VUMeterClip;

class VUMeter : public juce::Component, public AnimationTimer, public UILink {
public:
    // Bounds and name from the section; the animation runs for the meter's
    // whole life.
    VUMeter(UILink* parent, const XUIElement& meterSection);
    ~VUMeter() override;

    void animationTick() override;
    void paramsChanged(const ParamGroupMask&) override {}

    VUMeterBar& getBar() const { return *bar_; }
    VUMeterClip& getClip() const { return *clip_; }

private:
    std::unique_ptr<VUMeterBar> bar_;
    std::unique_ptr<VUMeterClip> clip_;
};

}  // namespace qndl
