// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/param_button.h"

namespace qndl {

XUIParamButton::XUIParamButton(UILink* parent, const XUIElement& buttonElement, const ParamRef& param)
    : XUIButton(buttonElement), UILink(parent), param_(param) {}

XUIParamButton::~XUIParamButton() = default;

void XUIParamButton::buttonClicked(juce::Button*) {}
void XUIParamButton::paramsChanged(const ParamGroupMask&) {}
void XUIParamButton::mouseDown(const juce::MouseEvent& e) { juce::Button::mouseDown(e); }
void XUIParamButton::refreshOption() {}
void XUIParamButton::refreshMidiMapping() {}

}  // namespace qndl
