// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/mixer_settings.h"

#include "params/table/param_ref.h"

namespace qndl {

MixerSettingsComponent::MixerSettingsComponent(UILink* parent, const XUIElement& section)
    : XUISection(section), UILink(parent), section_(section) {
    setVisible(false);
}

MixerSettingsComponent::~MixerSettingsComponent() {
    level_.reset();
    delay_.reset();
}

ParamRef MixerSettingsComponent::levelRef(int cell) {
    return ParamRef(88).withElement(static_cast<unsigned>(cell / 5)).withChild(95).withElement(static_cast<unsigned>(cell % 5));
}

ParamRef MixerSettingsComponent::delayRef(int cell) {
    return ParamRef(88).withElement(static_cast<unsigned>(cell / 5)).withChild(96).withElement(static_cast<unsigned>(cell % 5));
}

void MixerSettingsComponent::setSelectedCells(const std::vector<int>& cells) {
    if (cells == cells_ && (cells.empty() || level_ != nullptr)) return;  // an unchanged selection
    cells_ = cells;
    level_.reset();
    delay_.reset();
    if (cells_.empty()) {
        setVisible(false);
        return;
    }
    if (cells_.size() == 1) {
        level_ = std::make_unique<XUIParamSlider>(this, section_.findSlider("level_slider", false), levelRef(cells_[0]));
        delay_ = std::make_unique<XUIParamSlider>(this, section_.findSlider("delay_slider", false), delayRef(cells_[0]));
        addAndMakeVisible(*level_);
        addAndMakeVisible(*delay_);
    }
    setVisible(true);
}

}  // namespace qndl
