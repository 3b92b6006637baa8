// SPDX-License-Identifier: GPL-3.0-or-later
// What the options pages share: the MIDI-channel menu and two ways of
// putting a text label beside a control.
// Threads: message
//     showMidiChannelMenu(button, [](int channel) { set.setChannel(channel); });
//     addLabelForControl(slider, "Voices");      // right-aligned, 10 px to its left
//     attachLabelLeft("Notes Channel", juce::Font(13.0f), button);
//     auto rate = addValueLabel(panel, element.findSection("host_rate", false, false), "44100 Hz");
#pragma once

#include "gui/xui_element.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qndl {

class UILink;

// The menu "Any channel" (id 17), "Channel 1" to "Channel 16" (ids 1 to
// 16) at the component; a choice calls back with the zero-based channel,
// -1 for any channel. Dismissing it calls nothing.
void showMidiChannelMenu(juce::Component& component, std::function<void(int channel)> chosen);

// A 13-point label of the text in the dialog's text colour, right-aligned
// from x 0 to 10 px left of the control at its top and height, with the
// control's tooltip, shown in the control's parent (which must exist). The
// caller keeps it beside the control (JUCE's parents own no children).
std::unique_ptr<juce::Label> addLabelForControl(juce::Component& control, const juce::String& text);

// A label of the text and font, as wide as the text plus 10 px and as high
// as the component, right-aligned and attached to its left side. The
// caller owns it.
std::unique_ptr<juce::Label> attachLabelLeft(const juce::String& text, const juce::Font& font, juce::Component& component);

// The layout section of an options page: "options" > the page's section;
// empty without a layout.
XUIElement optionsPageElement(const UILink& link, const char* page);

// A 13-point label of the text with the bounds and tooltip of the layout
// element, shown in the parent. The caller owns it.
std::unique_ptr<juce::Label> addValueLabel(juce::Component& parent, const XUIElement& element, const juce::String& text);

}  // namespace qndl
