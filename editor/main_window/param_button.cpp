// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/param_button.h"

#include "editor/main_window/param_widget_support.h"
#include "editor/undo_ring.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

namespace qndl {

// Keeps a button's picture and an integer parameter in step both ways: a click writes the next
// option to the record and announces it, and group notices bring the recorded value back into the
// picture. The constructor reads value and mapping before it registers the button as its own
// listener, and the destructor undoes that registration. mouseDown() sorts out learning presses,
// and learnPress_ carries that decision through the drag until the release.
XUIParamButton::XUIParamButton(UILink* parent, const XUIElement& buttonElement, const ParamRef& param)
    : XUIButton(buttonElement), UILink(parent), param_(param) {
    refreshOption();
    refreshMidiMapping();
    addListener(this);
}

XUIParamButton::~XUIParamButton() { removeListener(this); }

void XUIParamButton::refreshOption() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    int value = 0;
    if (!ParamRef::getInt(param_, hub()->aup(), &value)) return;
    const int count = getOptionCount();
    // The remainder keeps the sign of the value, hence the added count: with 3 options, -1 becomes
    // 2 and 4 becomes 1. The count must not be zero.
    setOption(((value % count) + count) % count);  // a negative value counts from the top
    repaint();
}

void XUIParamButton::refreshMidiMapping() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    readParamMidiMapping(*hub()->aup(), param_, midiEvent_, midiAction_);
}

void XUIParamButton::buttonClicked(juce::Button* button) {
    if (button != this || hub() == nullptr || hub()->aup() == nullptr) return;
    // The step starts from the option on show, not from the record, so a click advances what the
    // user sees.
    int next = getOption() + 1;
    if (next >= getOptionCount()) next = 0;
    setOption(next);
    // After a failed write the host, the other widgets and the undo ring are told nothing.
    if (!ParamRef::setInt(param_, hub()->aup(), next)) return;
    notifyHostParameterChanged(param_);
    notifyParamGroupChanged(true, group::kAllButStatusFigures);
    if (hub()->undo() != nullptr) hub()->undo()->scheduleSnapshot(0);
}

void XUIParamButton::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(group::kSound)) refreshOption();
    if (groups.testGroup(group::kMappingSet)) refreshMidiMapping();
}

void XUIParamButton::mouseDown(const juce::MouseEvent& e) {
    learnPress_ = paramClickOf(e.mods) == ParamClick::kMidiLearn;
    if (!learnPress_) {
        juce::Button::mouseDown(e);
        return;
    }
    postMidiLearnMessage(midiLearnActionFor(param_));
    // The focus this press gave the button has already shown it down.
    setState(juce::Button::buttonOver);
}

void XUIParamButton::mouseDrag(const juce::MouseEvent& e) {
    if (!learnPress_) juce::Button::mouseDrag(e);
}

void XUIParamButton::mouseUp(const juce::MouseEvent& e) {
    learnPress_ = false;
    juce::Button::mouseUp(e);
}

}  // namespace qndl
