// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/pedal_button.h"

namespace qndl {

PedalButton::PedalButton(UILink* parent, const XUIElement& buttonElement, const ParamRef& param)
    : XUIButton(buttonElement), UILink(parent), param_(param) {}

PedalButton::~PedalButton() = default;

int PedalButton::stepOf(float value) {
    if (value < 0.25f) return 0;
    if (value < 0.5f) return 1;
    if (value < 0.75f) return 2;
    return 3;
}

void PedalButton::buttonClicked(juce::Button*) {}
void PedalButton::refreshFromValue() {}
void PedalButton::paramsChanged(const ParamGroupMask&) {}
void PedalButton::animationTick() {}
void PedalButton::stepTowardsTarget() {}
void PedalButton::mouseDown(const juce::MouseEvent& e) { juce::Button::mouseDown(e); }
void PedalButton::mouseDrag(const juce::MouseEvent& e) { juce::Button::mouseDrag(e); }
void PedalButton::mouseUp(const juce::MouseEvent& e) { juce::Button::mouseUp(e); }

}  // namespace qndl
