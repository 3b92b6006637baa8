// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI-learn panel (MidiLearnComponent), 280 x 110, shown by the editor
// in a pseudo-modal holder: it assigns the next suitable MIDI event that
// reaches the editor to one mapping action. A parameter ("SetParameter")
// learns a controller, an NRPN or the pitch bend; every other action also
// a note-on, a program change or an MMC command. The event is learned on
// every channel: the editor-side mapping set then holds exactly one
// mapping linking it to the action (what the event did before and the
// event that drove the action before are dropped). Of the first batch
// holding suitable events the last one wins; later batches change nothing.
// While the panel lives, the UI manager's MIDI-learn flag holds the mapped
// command actions back; the first 200 ms tick after the assignment clears
// it, the second closes the panel. A click or Escape closes it at once.
// Closing fades it out over 100 ms (hidden at once; the holder deletes it).
// Threads: message
//     auto* panel = new MidiLearnComponent(&editorLink, MidiMappingActionData::makeSetParameter(ref, 0, 1));
//     new FakeModalWindowHolder(editor, panel, true, false, true);
#pragma once

#include "editor/ui_link.h"
#include "midi/mapping_action_data.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class MidiLearnComponent : public juce::Component, public UILink, private juce::Timer {
public:
    static constexpr int kTickMs = 200;
    static constexpr int kFadeMs = 100;

    MidiLearnComponent(UILink* parent, const MidiMappingActionData& action);
    ~MidiLearnComponent() override;

    const MidiMappingActionData& action() const { return action_; }
    bool isAssigned() const { return assigned_; }
    const juce::Label& titleLabel() const { return *titleLabel_; }
    const juce::Label& hintLabel() const { return *hintLabel_; }
    // Hides the panel with the fade; its holder then deletes it.
    void close();

    void paramsChanged(const ParamGroupMask&) override {}
    void midiEventsReceived(const std::vector<TimedMidiMsg>& events) override;
    void timerCallback() override;
    void mouseDown(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    bool accepts(const MidiMsg& message) const;
    void assign(const MidiMsg& pattern);
    void setLearning(bool active);

    MidiMappingActionData action_;
    std::unique_ptr<juce::Label> titleLabel_;
    std::unique_ptr<juce::Label> hintLabel_;
    bool acceptNoteOn_ = false;
    bool acceptProgramChange_ = false;
    bool acceptMmc_ = false;
    bool assigned_ = false;
    int closeTicks_ = 0;
};

}  // namespace qndl
