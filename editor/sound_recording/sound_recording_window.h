// SPDX-License-Identifier: GPL-3.0-or-later
// The sound recording (microphones) window (SoundRecordingComponent), built
// on the main section's "output" panel: the microphone and binaural mode
// buttons (Output Mode 3 and 4, with a host gesture on the mode), the exit,
// the detach strip along its top, the lower panel (microphones mode only)
// and the placement panel. Plain Escape closes it; Escape with a modifier
// travels on. The editor names it "Sound Recording" and keeps it in the
// main slot; the window only ever posts its own hide.
// Threads: message
// Failure: a missing element ends the process (the layout is linted); a
// mode button without exactly two options is a broken invariant.
//     auto* window = new SoundRecordingComponent(&editorLink, main.findSection("output", false, false));
#pragma once

#include "editor/sound_recording/placement_panel.h"
#include "editor/sound_recording/sound_recording_lower_panel.h"
#include "editor/ui_link.h"
#include "gui/detach_button.h"
#include "gui/xui_button.h"
#include "gui/xui_element.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class SoundRecordingComponent : public XUISection, public UILink, public juce::Button::Listener {
public:
    SoundRecordingComponent(UILink* parent, const XUIElement& section);
    ~SoundRecordingComponent() override;

    bool keyPressed(const juce::KeyPress& key) override;
    void paramsChanged(const ParamGroupMask& groups) override;
    void buttonClicked(juce::Button* button) override;
    void updateModeButtons();

    XUIButton& micModeButton() { return *micModeButton_; }
    XUIButton& binauralModeButton() { return *binauralModeButton_; }
    XUIButton& exitButton() { return *exitButton_; }
    DetachButton& detachButton() { return *detachButton_; }
    SRLowerPanel& lowerPanel() { return *lowerPanel_; }
    MicPlacementComponent& placementPanel() { return *upperPanel_; }

private:
    void setMode(int mode);

    std::unique_ptr<XUIButton> micModeButton_;
    std::unique_ptr<XUIButton> binauralModeButton_;
    std::unique_ptr<XUIButton> exitButton_;
    std::unique_ptr<DetachButton> detachButton_;
    std::unique_ptr<SRLowerPanel> lowerPanel_;
    std::unique_ptr<MicPlacementComponent> upperPanel_;
};

}  // namespace qndl
