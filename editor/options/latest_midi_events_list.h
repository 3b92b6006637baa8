// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI page's list of the latest received MIDI messages
// (LatestMidiEventsComponent): one 15 px row per message, oldest at the
// top, in four columns: the arrival time ("%8.3f" seconds), the channel
// ("ch 1"; empty for messages without one), the message (note ons in dark
// olive green, note offs in dark red) and its value. It copies the UI
// manager's list when built and at every notification of new messages,
// then scrolls to the newest; it opens at the top. With no message yet it
// shows one row of help text, never highlighted.
// Threads: message
//     LatestMidiEventsComponent list(&pageLink, page.findSection("latest_midi_events", false, false));
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qndl {

class LatestMidiEventsComponent : public XUISection, public UILink, public juce::ListBoxModel {
public:
    static constexpr int kRowHeight = 15;

    LatestMidiEventsComponent(UILink* parent, const XUIElement& element);
    ~LatestMidiEventsComponent() override;

    void paramsChanged(const ParamGroupMask&) override {}
    void midiEventsReceived(const std::vector<TimedMidiMsg>& events) override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;

    juce::ListBox& listBox() { return *listBox_; }
    const std::vector<TimedMidiMsg>& events() const { return events_; }

    // The four column texts of one message, as drawn.
    struct RowTexts {
        juce::String time, channel, message, value;
        juce::Colour messageColour;
    };
    static RowTexts rowTexts(const TimedMidiMsg& event);

private:
    void copyEvents();

    std::vector<TimedMidiMsg> events_;
    juce::Font rowFont_{11.0f, juce::Font::plain};
    std::unique_ptr<juce::ListBox> listBox_;
};

}  // namespace qndl
