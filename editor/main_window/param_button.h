// SPDX-License-Identifier: GPL-3.0-or-later
// A themed button bound to an integer parameter (`XUIParamButton`): option
// i of its picture set stands for the value i. A click selects the next
// option (wrapping after the last), writes it into the editor-side Aup,
// tells host automation, announces group 105 without hearing itself and
// takes an undo snapshot at once. It shows value modulo its option count on
// every group 102 notice and keeps the MIDI mapping that drives the
// parameter (read at construction and on leaf 81). A ctrl-click starts MIDI
// learning instead of clicking.
//
// Threads: message
//
// Failures: a parameter that cannot be read leaves the option as it is.
//
//     XUIParamButton mono(&panelLink, panel.findButton("mono", false), ParamRef(40));
//     panel.addAndMakeVisible(mono);
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_button.h"
#include "midi/mapping_action_data.h"
#include "midi/midi_message.h"
#include "params/table/param_ref.h"

namespace qndl {

class XUIParamButton : public XUIButton, public juce::Button::Listener, public UILink {
public:
    XUIParamButton(UILink* parent, const XUIElement& buttonElement, const ParamRef& param);
    ~XUIParamButton() override;

    const ParamRef& getParam() const { return param_; }
    const MidiMsg& getMidiEvent() const { return midiEvent_; }
    const MidiMappingActionData& getMidiAction() const { return midiAction_; }

    void buttonClicked(juce::Button* button) override;
    void paramsChanged(const ParamGroupMask& groups) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void refreshOption();
    void refreshMidiMapping();

    ParamRef param_;
    MidiMsg midiEvent_;
    MidiMappingActionData midiAction_;
    // The press started MIDI learning: until the release the button is not
    // pressed (a drag does not press it again), so no click follows.
    bool learnPress_ = false;
};

}  // namespace qndl
