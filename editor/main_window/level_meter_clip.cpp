// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/level_meter_clip.h"

namespace qndl {

VUMeterClip::VUMeterClip(const XUIElement& section) {
    setBounds(section.getBounds());
    setName(section.getId());
}

void VUMeterClip::setClipCount(int count) { clipCount_ = count; }

float VUMeterClip::getOpacity() const { return 0.0f; }

void VUMeterClip::paint(juce::Graphics&) {}

}  // namespace qndl
