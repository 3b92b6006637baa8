// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/level_meter.h"

#include "editor/main_window/level_meter_bar.h"
#include "editor/main_window/level_meter_clip.h"
#include "params/sync/all_user_params_record.h"

#include <algorithm>

namespace qndl {

namespace {

// Pixels of a 0..1 share of a width, truncated; anything not a number in
// 0..1 (a NaN included) counts as its nearest end, a NaN as 0.
int pixelsOf(float share, int width) {
    const float clamped = share >= 0.0f ? std::min(share, 1.0f) : 0.0f;
    return static_cast<int>(clamped * static_cast<float>(width));
}

}  // namespace

VUMeter::VUMeter(UILink* parent, const XUIElement& meterSection)
    : UILink(parent),
      bar_(std::make_unique<VUMeterBar>(meterSection.findSection("vumeter_bar", false, false))),
      clip_(std::make_unique<VUMeterClip>(meterSection.findSection("vumeter_clip", false, false))) {
    addAndMakeVisible(*bar_);
    addAndMakeVisible(*clip_);
    startAnimation();
    setBounds(meterSection.getBounds());
    setName(meterSection.getId());
}

VUMeter::~VUMeter() = default;

void VUMeter::animationTick() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    float peak = 0.0f;
    float gain = 1.0f;
    {
        const Aup& aup = *hub()->aup();
        const AupLock lock(aup, aup_level::kStatus);
        peak = aup.engineStatus().outputLevel;
        gain = aup.engineStatus().limiterGain;
    }
    const int width = bar_->getWidth() - 1;
    const int level = pixelsOf(peak, width);
    const int reduction = pixelsOf(1.0f - gain, width);
    int shown = bar_->getLevelWidth();
    if (level < shown) {
        shown -= level == shown - 1 ? 1 : 2;  // falls by at most 2 pixels a tick
    } else {
        shown = level;  // rises at once
    }
    bar_->setWidths(shown, reduction);

    const int count = clip_->getClipCount();
    if (peak > 1.0f) {
        clip_->setClipCount(VUMeterClip::kLitTicks);
    } else if (count > 0) {
        clip_->setClipCount(count - 1);
    }
}

}  // namespace qndl
