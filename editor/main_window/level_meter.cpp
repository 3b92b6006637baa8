// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/level_meter.h"

#include "editor/main_window/level_meter_bar.h"
#include "editor/main_window/level_meter_clip.h"

namespace qndl {

VUMeter::VUMeter(UILink* parent, const XUIElement& meterSection)
    : UILink(parent),
      bar_(std::make_unique<VUMeterBar>(meterSection.findSection("vumeter_bar", false, false))),
      clip_(std::make_unique<VUMeterClip>(meterSection.findSection("vumeter_clip", false, false))) {
    addAndMakeVisible(*bar_);
    addAndMakeVisible(*clip_);
    setBounds(meterSection.getBounds());
    setName(meterSection.getId());
}

VUMeter::~VUMeter() = default;

void VUMeter::animationTick() {}

}  // namespace qndl
