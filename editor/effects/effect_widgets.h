// SPDX-License-Identifier: GPL-3.0-or-later
// What the effect panels share: creating a parameter-bound widget from a
// direct child of the panel's section and adding it as a visible child, and
// the host notice of a value a panel's menu wrote (one whole gesture).
//
// Threads: message
//
// Failures: a missing widget id ends the process with the toolkit's text.
//
//     depth_ = addSlider<XUIParamSlider>(*this, parent, section, "tremolo_depth_slider", 73);
//     tellHostOfMenuValue(*this, ParamRef(76));
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_element.h"
#include "params/table/param_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

template <typename Slider>
std::unique_ptr<Slider> addSlider(juce::Component& panel, UILink* parent, const XUIElement& section,
                                  const char* id, int param) {
    auto slider = std::make_unique<Slider>(parent, section.findSlider(id, false), ParamRef(param));
    panel.addAndMakeVisible(*slider);
    return slider;
}

template <typename Button, typename... Param>
std::unique_ptr<Button> addButton(juce::Component& panel, const XUIElement& section, const char* id,
                                  UILink* parent = nullptr, Param... param) {
    std::unique_ptr<Button> button;
    if constexpr (sizeof...(Param) == 0)
        button = std::make_unique<Button>(section.findButton(id, false));
    else
        button = std::make_unique<Button>(parent, section.findButton(id, false), ParamRef(param...));
    panel.addAndMakeVisible(*button);
    return button;
}

// Begin, value and end of a gesture on a host parameter.
inline void tellHostOfMenuValue(UILink& link, const ParamRef& key) {
    link.beginParameterChangeGesture(key);
    link.notifyHostParameterChanged(key);
    link.endParameterChangeGesture(key);
}

}  // namespace qndl
