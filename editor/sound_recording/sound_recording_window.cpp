// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/sound_recording_window.h"

namespace qndl {

SoundRecordingComponent::SoundRecordingComponent(UILink* parent, const XUIElement& section)
    : XUISection(section), UILink(parent) {
    setBounds(section.getBounds());
    placement_ = std::make_unique<MicPlacementComponent>(this, section.findSection("output_upper_panel", false, false));
    placement_->setBounds(section.findSection("output_upper_panel", false, false).getBounds());
    addAndMakeVisible(*placement_);
}

SoundRecordingComponent::~SoundRecordingComponent() { placement_.reset(); }

}  // namespace qndl
