// SPDX-License-Identifier: GPL-3.0-or-later
// The sound recording (microphones) window's content
// (SoundRecordingComponent), built on the main section's "output" panel.
// For now an empty, see-through stand-in of that panel's size; the sound
// recording window replaces it.
// Threads: message
//     auto* panel = new SoundRecordingComponent(&editorLink, main.findSection("output", false, false));
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_element.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class SoundRecordingComponent : public juce::Component, public UILink {
public:
    SoundRecordingComponent(UILink* parent, const XUIElement& section);
    void paramsChanged(const ParamGroupMask&) override {}
};

}  // namespace qndl
