// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/pedal_button.h"

#include "editor/main_window/param_widget_support.h"
#include "editor/window_messages.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

#include <algorithm>

namespace qndl {

namespace {
// Shows a float parameter as a pedal picture in four steps and lets a click toggle it or a
// vertical drag move it. User changes go to the record first; the group notice then comes back to
// this button, and refreshFromValue() sets a target step that the picture approaches one option at
// a time. The mouse methods share plainPress_, for a press that may act, and dragging_, for a host
// gesture that is still open.
constexpr int kDragThreshold = 6;      // pixels from the press before a drag starts
constexpr float kValuePerPixel = 0.02f;  // 50 pixels from released to fully pressed
}  // namespace

PedalButton::PedalButton(UILink* parent, const XUIElement& buttonElement, const ParamRef& param)
    : XUIButton(buttonElement), UILink(parent), param_(param) {
    refreshFromValue();
    addListener(this);
}

PedalButton::~PedalButton() { removeListener(this); }

// Each step covers a quarter of the range and includes its lower bound: 0.25 gives 1, 0.6 gives 2
// and 1.0 gives 3.
int PedalButton::stepOf(float value) {
    if (value < 0.25f) return 0;
    if (value < 0.5f) return 1;
    if (value < 0.75f) return 2;
    return 3;
}

void PedalButton::stepTowardsTarget() {
    // Read once, so the second test still sees the old option and one call moves by one step at
    // most.
    const int option = getOption();
    if (targetStep_ < option) setOption(option - 1);
    if (option < targetStep_) setOption(option + 1);
}

void PedalButton::refreshFromValue() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    float value = 0.0f;
    if (!ParamRef::getFloat(param_, hub()->aup(), &value)) return;
    targetStep_ = stepOf(value);
    stepTowardsTarget();
    // The first step is taken at once and the timer does the rest: from 0 to 3, the picture goes
    // to 1 here and needs two ticks more.
    if (getOption() != targetStep_ && !isAnimating()) startAnimation();
}

void PedalButton::animationTick() {
    stepTowardsTarget();
    if (getOption() == targetStep_) stopAnimation();
}

void PedalButton::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(group::kPedals)) refreshFromValue();
}

void PedalButton::buttonClicked(juce::Button* button) {
    if (button != this || dragging_ || hub() == nullptr || hub()->aup() == nullptr) return;
    // The toggle goes by the recorded value, since the picture may still be on its way to it.
    float value = 0.0f;
    if (!ParamRef::getFloat(param_, hub()->aup(), &value)) return;
    if (!ParamRef::setFloat(param_, hub()->aup(), value < 0.5f ? 1.0f : 0.0f)) return;
    notifyHostParameterChanged(param_);
    notifyParamGroupChanged(false, group::kAllButStatusFigures);  // its own picture follows too
}

void PedalButton::mouseDown(const juce::MouseEvent& e) {
    plainPress_ = false;
    switch (paramClickOf(e.mods)) {
        case ParamClick::kMidiLearn:
            postMidiLearnMessage(midiLearnActionFor(param_));
            setState(juce::Button::buttonOver);  // not pressed: no click follows
            return;
        case ParamClick::kPopup:
            showParamEditPopup(singleParamPopupRequest(this, param_, ParamRef(), false));
            setState(juce::Button::buttonOver);
            return;
        case ParamClick::kRevert:
        // Alt has no meaning of its own here and acts like a plain press.
        case ParamClick::kPlain:
            plainPress_ = true;
            juce::Button::mouseDown(e);
            return;
    }
}

void PedalButton::mouseDrag(const juce::MouseEvent& e) {
    if (!plainPress_) return;  // a modified press stays unpressed
    juce::Button::mouseDrag(e);
    followDrag(e);
}

void PedalButton::followDrag(const juce::MouseEvent& e) {
    if (!plainPress_ || hub() == nullptr || hub()->aup() == nullptr) return;
    // The threshold only starts a drag; once dragging, small distances count as well.
    if (!dragging_ && e.getDistanceFromDragStart() > kDragThreshold) {
        dragging_ = true;
        // Starting from the current position keeps the pixels used up by the threshold from making
        // the value jump.
        lastY_ = e.y;
        beginParameterChangeGesture(param_);
    }
    if (!dragging_) return;
    float value = 0.0f;
    if (!ParamRef::getFloat(param_, hub()->aup(), &value)) value = 0.0f;
    // y grows downwards, so pulling down presses the pedal: 10 pixels add 0.2, and from 0.9 the
    // result stops at 1.0.
    const float moved = std::clamp(value + static_cast<float>(e.y - lastY_) * kValuePerPixel, 0.0f, 1.0f);
    // Moves on even when the value was clamped, so turning back at an end takes effect at once.
    lastY_ = e.y;
    if (!ParamRef::setFloat(param_, hub()->aup(), moved)) return;
    notifyHostParameterChanged(param_);
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

// The order matters: the base class runs while dragging_ is still set, followDrag() needs both
// flags for the last value, and the gesture ends after that value has been reported.
void PedalButton::mouseUp(const juce::MouseEvent& e) {
    juce::Button::mouseUp(e);  // a click here is ignored while dragging
    if (dragging_) {
        followDrag(e);  // the final position counts
        dragging_ = false;
        endParameterChangeGesture(param_);
    }
    plainPress_ = false;
}

}  // namespace qndl
