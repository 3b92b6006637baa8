// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/mixer_settings.h"

#include "editor/main_window/param_slider.h"
#include "editor/sound_recording/relative_delay_slider.h"
#include "editor/sound_recording/relative_level_slider.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_ref.h"

#include <algorithm>

namespace qndl {
namespace {
// Edits the level and delay of the selected routes, either directly or as a shared offset.
// setSelectedCells unpacks the cell numbers into records_ and rebuilds the sliders when the
// selection differs. With several routes, takeBases stores each route's values while the sliders
// stand at 0, and sliderValueChanged writes base plus offset to all of them. paramsChanged takes
// new bases when this group is announced, the same group sliderValueChanged announces.
constexpr int kSoundRecordingGroup = 92;

// Limits the written sum, not the stored base: in a range of 0 to 10, base 8 with offset 5 writes
// 10, and pulling the offset back to 1 writes 9. Without a descriptor or range the value passes
// unchanged.
float clampedTo(const ParamRef& ref, double v) {
    const ParamDescriptor* d = ref.getDescriptor();
    if (d == nullptr || d->first == nullptr) return static_cast<float>(v);
    return static_cast<float>(std::min(std::max(v, d->first->minimum()), d->first->maximum()));
}
}  // namespace

MixerSettingsComponent::MixerSettingsComponent(UILink* parent, const XUIElement& section)
    : XUISection(section),
      UILink(parent),
      levelElement_(section.findSlider("level_slider", false)),
      delayElement_(section.findSlider("delay_slider", false)) {
    setVisible(false);
}

MixerSettingsComponent::~MixerSettingsComponent() {
    level_.reset();
    delay_.reset();
}

ParamRef MixerSettingsComponent::levelRef(int microphone, int output) {
    return ParamRef(88).withElement(static_cast<unsigned>(microphone)).withChild(95).withElement(static_cast<unsigned>(output));
}

ParamRef MixerSettingsComponent::delayRef(int microphone, int output) {
    return ParamRef(88).withElement(static_cast<unsigned>(microphone)).withChild(96).withElement(static_cast<unsigned>(output));
}

std::vector<int> MixerSettingsComponent::selectedCells() const {
    std::vector<int> cells;
    for (const SelectedMixerCell& r : records_) cells.push_back(r.microphone * 5 + r.output);
    return cells;
}

// Cell 7 becomes microphone 1, output 2; selectedCells packs it back as 1 x 5 + 2.
void MixerSettingsComponent::setSelectedCells(const std::vector<int>& cells) {
    setVisible(!cells.empty());
    bool changed = cells.size() != records_.size();
    // Resizing keeps the bases of the records that stay, which the early return below relies on.
    records_.resize(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int microphone = static_cast<int>(static_cast<unsigned>(cells[i]) / 5u);
        const int output = static_cast<int>(static_cast<unsigned>(cells[i]) % 5u);
        if (records_[i].microphone != microphone || records_[i].output != output) changed = true;
        records_[i].microphone = microphone;
        records_[i].output = output;
    }
    if (!changed) return;  // the sliders and their bases stay
    level_.reset();
    delay_.reset();
    if (records_.size() == 1) {
        const SelectedMixerCell& r = records_.front();
        level_ = std::make_unique<XUIParamSlider>(this, levelElement_, levelRef(r.microphone, r.output));
        delay_ = std::make_unique<XUIParamSlider>(this, delayElement_, delayRef(r.microphone, r.output));
        addAndMakeVisible(*level_);
        addAndMakeVisible(*delay_);
        relative_ = false;
    } else if (records_.size() > 1) {
        level_ = std::make_unique<DecibelsRelativeSlider>(levelElement_);
        delay_ = std::make_unique<DelayRelativeSlider>(delayElement_);
        level_->addListener(this);
        delay_->addListener(this);
        addAndMakeVisible(*level_);
        addAndMakeVisible(*delay_);
        relative_ = true;
        takeBases();
    }
}

// Needs both sliders. They go to 0 before the bases are read, so that base plus offset equals the
// present value.
void MixerSettingsComponent::takeBases() {
    level_->setValue(0.0, false);
    delay_->setValue(0.0, false);
    Aup* aup = hub() != nullptr ? hub()->aup() : nullptr;
    if (aup == nullptr) return;
    for (SelectedMixerCell& r : records_) {
        float v = 0.0f;
        if (ParamRef::getFloat(levelRef(r.microphone, r.output), aup, &v)) r.baseLevel = v;
        if (ParamRef::getFloat(delayRef(r.microphone, r.output), aup, &v)) r.baseDelay = v;
    }
}

// Writes both parameters of each route, whichever slider moved. The sum starts from the base, so
// repeated calls in one drag do not pile up: bases -6 and -12 with offset 3 give -3 and -9 each
// time.
void MixerSettingsComponent::sliderValueChanged(CustomSlider*) {
    QNDL_ASSERT(relative_);
    Aup* aup = hub() != nullptr ? hub()->aup() : nullptr;
    if (aup == nullptr || level_ == nullptr || delay_ == nullptr) return;
    for (const SelectedMixerCell& r : records_) {
        const ParamRef level = levelRef(r.microphone, r.output), delay = delayRef(r.microphone, r.output);
        (void)ParamRef::setFloat(level, aup, clampedTo(level, static_cast<double>(r.baseLevel) + level_->getValue()));
        (void)ParamRef::setFloat(delay, aup, clampedTo(delay, static_cast<double>(r.baseDelay) + delay_->getValue()));
    }
    notifyParamGroupChanged(true, kSoundRecordingGroup);
}

void MixerSettingsComponent::paramsChanged(const ParamGroupMask& groups) {
    if (!groups.testGroup(kSoundRecordingGroup)) return;
    // relative_ keeps its last value when the selection becomes empty, so the null checks stop the
    // call then.
    if (!relative_ || level_ == nullptr || delay_ == nullptr) return;
    takeBases();
}

}  // namespace qndl
