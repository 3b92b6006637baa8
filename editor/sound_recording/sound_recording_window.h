// SPDX-License-Identifier: GPL-3.0-or-later
// The sound recording (microphones) window's content
// (SoundRecordingComponent), built on the main section's "output" panel.
// For now the panel's background with the placement panel
// ("output_upper_panel") on it; the mode buttons, the microphone rack and
// the mixer are still to come.
// Threads: message
//     auto* panel = new SoundRecordingComponent(&editorLink, main.findSection("output", false, false));
#pragma once

#include "editor/sound_recording/placement_panel.h"
#include "editor/ui_link.h"
#include "gui/xui_element.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class SoundRecordingComponent : public XUISection, public UILink {
public:
    SoundRecordingComponent(UILink* parent, const XUIElement& section);
    ~SoundRecordingComponent() override;
    void paramsChanged(const ParamGroupMask&) override {}

    MicPlacementComponent& placementPanel() { return *placement_; }

private:
    std::unique_ptr<MicPlacementComponent> placement_;
};

}  // namespace qndl
