// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/param_slider.h"

#include "editor/window_messages.h"

namespace qndl {

XUIParamSlider::XUIParamSlider(UILink* parent, const XUIElement& sliderElement, const ParamRef& param)
    : XUISlider(sliderElement), UILink(parent), param_(param) {}

XUIParamSlider::~XUIParamSlider() = default;

void XUIParamSlider::sliderDragStarted(CustomSlider*) {}
void XUIParamSlider::sliderValueChanged(CustomSlider*) {}
void XUIParamSlider::sliderDragEnded(CustomSlider*) {}
void XUIParamSlider::paramsChanged(const ParamGroupMask&) {}
void XUIParamSlider::midiEventsReceived(const std::vector<TimedMidiMsg>&) {}
void XUIParamSlider::showEditPopup() {}
void XUIParamSlider::revertToPresetValue() {}
void XUIParamSlider::refreshFromParam() {}
void XUIParamSlider::refreshMidiMapping() {}
ParamEditPopupRequest XUIParamSlider::makeEditPopupRequest() const { return {}; }
double XUIParamSlider::proportionToValue(double p) { return CustomSlider::proportionToValue(p); }
double XUIParamSlider::valueToProportion(double v) { return CustomSlider::valueToProportion(v); }
juce::String XUIParamSlider::getTextFromValue(double v) { return CustomSlider::getTextFromValue(v); }
void XUIParamSlider::paintRailOverlay(juce::Graphics&) {}
void XUIParamSlider::mouseDown(const juce::MouseEvent& e) { CustomSlider::mouseDown(e); }
bool XUIParamSlider::keyPressed(const juce::KeyPress& key) { return CustomSlider::keyPressed(key); }

}  // namespace qndl
