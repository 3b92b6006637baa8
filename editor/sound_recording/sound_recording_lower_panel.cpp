// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/sound_recording_lower_panel.h"

#include "params/records/user_values.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/param_ref.h"

namespace qndl {
namespace {
// Builds the panel's children from named elements of the layout section, then shows or hides the
// panel as a whole by the stored output mode. The constructor applies the mode once; after that
// paramsChanged repeats the check when its group is flagged, reading the value afresh under the
// record's lock.
constexpr int kSoundRecordingGroup = 92;
}  // namespace

SRLowerPanel::SRLowerPanel(UILink* parent, const XUIElement& section) : XUISection(section), UILink(parent) {
    levelCompensation_ = std::make_unique<XUIParamButton>(parent, section.findButton("btn_level_compensation", false), ParamRef(89));
    levelCompensation_->setAlwaysOnTop(true);
    addAndMakeVisible(*levelCompensation_);
    delayCompensation_ = std::make_unique<XUIParamButton>(parent, section.findButton("btn_delay_compensation", false), ParamRef(90));
    delayCompensation_->setAlwaysOnTop(true);
    addAndMakeVisible(*delayCompensation_);
    micRack_ = std::make_unique<MicrophonesRack>(parent, section.findSection("mic_rack", false, false));
    addAndMakeVisible(*micRack_);
    mixerSettings_ = std::make_unique<MixerSettingsComponent>(this, section.findSection("mixer_settings", false, false));
    addChildComponent(*mixerSettings_);  // shown with a selection
    // The matrix is handed a raw pointer to the settings component, so that component has to be
    // built first.
    mixerMatrix_ = std::make_unique<MixerMatrix>(this, section.findSection("mixer_matrix", false, false), mixerSettings_.get());
    addAndMakeVisible(*mixerMatrix_);
    outputs_ = std::make_unique<ConnectedOutputs>(this, section.findSection("outputs", false, false));
    addAndMakeVisible(*outputs_);
    updateVisibility();
}

SRLowerPanel::~SRLowerPanel() {
    levelCompensation_.reset();
    delayCompensation_.reset();
    micRack_.reset();
    mixerSettings_.reset();
    mixerMatrix_.reset();
    outputs_.reset();
}

// Without a hub or a record the panel keeps the visibility it had. Otherwise the stored mode alone
// decides: 3 shows it, and 4, for example, hides it.
void SRLowerPanel::updateVisibility() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    const AupLock lock(*hub()->aup(), aup_level::kValues);
    setVisible(hub()->aup()->userValues().outputMode == 3);
}

void SRLowerPanel::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(kSoundRecordingGroup)) updateVisibility();
}

}  // namespace qndl
