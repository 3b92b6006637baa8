// SPDX-License-Identifier: GPL-3.0-or-later
// The themed slider bound to one instrument parameter (`XUIParamSlider`):
// it shows the parameter's value from the editor-side Aup on the
// parameter's own scale (its first interpolator) with the parameter's own
// value text, writes the value there while the user moves it, tells host
// automation (a drag is one gesture: begin, value changes, end) and
// announces group 105 on the hub without hearing itself. It follows
// changes made elsewhere (group 102, live controls also 103; never during
// its own drag), keeps the MIDI mapping that drives the parameter (leaf 81)
// and flashes its value balloon when such an event arrives, and draws the
// parameter's randomisation range over its rail while enabled.
// Clicks: ctrl → MIDI learn, right button → parameter pop-up, alt → revert
// to the stored preset's value; Return opens the pop-up too.
//
// Threads: message
//
// Failures: a key that does not resolve to a float leaves the slider as it
// is on refresh and writes nothing on revert.
//
//     auto volume = std::make_unique<XUIParamSlider>(&mainLink, main.findSlider("volume_slider", false),
//                                                    ParamRef(6));
//     main.addAndMakeVisible(*volume);
#pragma once

#include "editor/ui_link.h"
#include "gui/custom_slider.h"
#include "gui/xui_slider.h"
#include "midi/mapping_action_data.h"
#include "midi/midi_message.h"
#include "params/records/auto_randomize_range.h"
#include "params/table/param_ref.h"

#include <vector>

namespace qndl {

class XUIParamSlider : public XUISlider, public CustomSliderListener, public UILink {
public:
    // Not yet a child of any component: the creator adds and owns it.
    XUIParamSlider(UILink* parent, const XUIElement& sliderElement, const ParamRef& param);
    ~XUIParamSlider() override;

    const ParamRef& getParam() const { return param_; }

    // CustomSliderListener: the user's changes.
    void sliderDragStarted(CustomSlider*) override;
    void sliderValueChanged(CustomSlider*) override;
    void sliderDragEnded(CustomSlider*) override;

    // UIParamChangeListener.
    void paramsChanged(const ParamGroupMask& groups) override;
    void midiEventsReceived(const std::vector<TimedMidiMsg>& events) override;

    // Asks the editor for the parameter pop-up anchored on this slider.
    virtual void showEditPopup();
    // Sets the parameter back to its value in the stored preset; writes the
    // editor-side record and this slider only (no hub notice, no host notice).
    virtual void revertToPresetValue();
    // Unless the user drags it: the value (without notification) and the
    // randomisation range, repainted when the range changed.
    void refreshFromParam();

    // CustomSlider.
    double proportionToValue(double p) override;
    double valueToProportion(double v) override;
    juce::String getTextFromValue(double v) override;
    void paintRailOverlay(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;

    // What the slider last read (for the pop-up and the tests).
    const MidiMsg& getMidiEvent() const { return midiEvent_; }
    const MidiMappingActionData& getMidiAction() const { return midiAction_; }
    const AutoRandomizeRange& getAutoRandomizeRange() const { return autoRandomizeRange_; }
    bool isDirectControl() const { return isDirectControl_; }

private:
    void refreshMidiMapping();

    ParamRef param_;
    bool hasAutoRandomizeRange_ = false;
    AutoRandomizeRange autoRandomizeRange_;
    AutoRandomizeRange previousAutoRandomizeRange_;
    MidiMsg midiEvent_;
    MidiMappingActionData midiAction_;
    bool isDirectControl_ = false;
};

}  // namespace qndl
