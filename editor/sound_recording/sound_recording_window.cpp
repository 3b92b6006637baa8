// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/sound_recording_window.h"

namespace qndl {

SoundRecordingComponent::SoundRecordingComponent(UILink* parent, const XUIElement& section) : UILink(parent) {
    setBounds(section.getBounds());
    setInterceptsMouseClicks(false, false);
}

}  // namespace qndl
