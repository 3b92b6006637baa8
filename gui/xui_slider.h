// SPDX-License-Identifier: GPL-3.0-or-later
// The themed picture slider (XUISlider): a CustomSlider configured from one
// slider element of the layout: its rectangle, orientation ("vertical"
// exactly, else horizontal), background pictures, the "rail" child and the
// "button" child whose rectangle is the knob at proportion 0 and whose
// "option" layers are the knob pictures. The knob pictures and the tooltip
// follow theme changes; the background stays with the theme it was built in.
// Pixels, relative to the slider.
// Threads: message
// Failure: an element that is not a slider or lacks its "button" or "rail"
// child ends the process; missing pictures leave null pictures.
//     XUISlider volume(panel.findSlider("volume", false));
//     volume.addListener(&listener);
//     panel.addAndMakeVisible(volume);
#pragma once

#include "gui/custom_slider.h"
#include "gui/theme_listener.h"
#include "gui/xui_element.h"
#include "gui/xui_image_ref.h"

namespace qndl {

class XUISlider : public CustomSlider, public ThemeListener {
public:
    explicit XUISlider(const XUIElement& element);
    ~XUISlider() override;

    void themeChanged() override;
    const XUIElement& getXUIElement() const { return element_; }

private:
    XUIImageRef knobStandard_;
    XUIImageRef knobHighlight_;
    XUIElement element_;
};

}  // namespace qndl
