// SPDX-License-Identifier: GPL-3.0-or-later
// The lower panel of the sound recording window (SRLowerPanel), shown only
// while the Output Mode is 3 (microphones): the level and delay
// compensation switches ({89}, {90}, kept above the later children), the
// microphone rack, the level and delay settings, the mixer matrix and the
// connected-outputs strip. It re-evaluates its visibility on group 92.
// Threads: message
// Failure: a missing element ends the process (the layout is linted).
//     auto lower = std::make_unique<SRLowerPanel>(&link, output.findSection("output_lower_panel", false, false));
#pragma once

#include "editor/main_window/param_button.h"
#include "editor/sound_recording/connected_outputs.h"
#include "editor/sound_recording/microphone_rack.h"
#include "editor/sound_recording/mixer_matrix.h"
#include "editor/sound_recording/mixer_settings.h"
#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class SRLowerPanel : public XUISection, public UILink {
public:
    SRLowerPanel(UILink* parent, const XUIElement& section);
    ~SRLowerPanel() override;
    void paramsChanged(const ParamGroupMask& groups) override;

    XUIParamButton& levelCompensationButton() { return *levelCompensation_; }
    XUIParamButton& delayCompensationButton() { return *delayCompensation_; }
    MicrophonesRack& micRack() { return *micRack_; }
    MixerSettingsComponent& mixerSettings() { return *mixerSettings_; }
    MixerMatrix& mixerMatrix() { return *mixerMatrix_; }
    ConnectedOutputs& outputs() { return *outputs_; }

private:
    void updateVisibility();

    std::unique_ptr<XUIParamButton> levelCompensation_;
    std::unique_ptr<XUIParamButton> delayCompensation_;
    std::unique_ptr<MicrophonesRack> micRack_;
    std::unique_ptr<MixerSettingsComponent> mixerSettings_;
    std::unique_ptr<MixerMatrix> mixerMatrix_;
    std::unique_ptr<ConnectedOutputs> outputs_;
};

}  // namespace qndl
