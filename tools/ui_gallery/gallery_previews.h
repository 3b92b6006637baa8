// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-ins the gallery draws where the editor's own components come
// later: SliderPreview (a slider element's background with its knob at
// the rail's start) and KeysPreview (the 88 keys cut from a keyboard
// section's "keys" strip, a chord held so that every key picture shows).
// Both reload their pictures when the theme changes. Pixels.
// Threads: message
// Failure: missing pictures draw nothing (the picture cache reports them).
//     SliderPreview volume(main.findSlider("volume_slider", false));
//     KeysPreview keys(root.findSection("keyboard", false, false));
#pragma once

#include "gui/theme_listener.h"
#include "gui/xui_element.h"
#include "gui/xui_image_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qndl {

class SliderPreview : public juce::Component, public ThemeListener {
public:
    explicit SliderPreview(const XUIElement& element);
    void themeChanged() override;
    void paint(juce::Graphics& g) override;

private:
    XUIElement element_;
    XUIImageRef background_;
    XUIImageRef knob_;
    juce::Point<int> knobAt_;
};

class KeysPreview : public juce::Component, public ThemeListener {
public:
    // The notes shown pressed (MIDI notes 21..108).
    KeysPreview(const XUIElement& keyboardSection, std::vector<int> heldNotes);
    void themeChanged() override;
    void paint(juce::Graphics& g) override;

    // Where the key of a MIDI note lies, as the keyboard lays its keys out.
    static juce::Rectangle<int> keyRectangle(int note);
    static bool isBlack(int note);

private:
    XUIImageRef strip_;
    std::vector<int> held_;
};

}  // namespace qndl
