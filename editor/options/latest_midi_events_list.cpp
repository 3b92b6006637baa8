// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/latest_midi_events_list.h"

#include "editor/ui_manager.h"
#include "gui/drawing.h"

namespace qndl {

namespace {

// Lists the received MIDI messages from a private copy of the manager's event list.
// midiEventsReceived() takes that copy again and then updates the list box, so the row count and
// the painted rows come from the same data. rowTexts() turns one event into the column texts and a
// colour, and paintListBoxItem() places them.
const juce::Colour kTimeColour = juce::Colours::black.brighter(0.4f);
const juce::Colour kNoteOnColour(85, 107, 47);
const juce::Colour kNoteOffColour(139, 0, 0);
constexpr const char* kEmptyText = "The latest MIDI messages received will appear here";

}  // namespace

LatestMidiEventsComponent::LatestMidiEventsComponent(UILink* parent, const XUIElement& element)
    : XUISection(element), UILink(parent) {
    listBox_ = std::make_unique<juce::ListBox>("latest_events_lb", this);
    listBox_->setBounds(0, 0, getWidth(), getHeight());
    // The copy comes before the list box is shown, so its first rows already hold the events
    // received earlier.
    copyEvents();
    addAndMakeVisible(*listBox_);
    listBox_->setRowHeight(kRowHeight);
}

// The list box uses this object as its model, so it goes while the events still exist.
LatestMidiEventsComponent::~LatestMidiEventsComponent() { listBox_.reset(); }

void LatestMidiEventsComponent::copyEvents() {
    if (manager() != nullptr)
        events_ = manager()->latestMidiEvents();
    else
        events_.clear();
}

// The messages passed in are ignored, as the manager's list is copied whole.
void LatestMidiEventsComponent::midiEventsReceived(const std::vector<TimedMidiMsg>&) {
    copyEvents();
    listBox_->updateContent();
    // This row number is one past the last event; the viewport limits the position, so the list
    // scrolls to its end.
    listBox_->scrollToEnsureRowIsOnscreen(static_cast<int>(events_.size()));
    listBox_->repaint();
}

// The minimum of one row gives the empty text a place: with no events, row 0 is out of range in
// paintListBoxItem(), which then draws that text.
int LatestMidiEventsComponent::getNumRows() { return std::max(1, static_cast<int>(events_.size())); }

LatestMidiEventsComponent::RowTexts LatestMidiEventsComponent::rowTexts(const TimedMidiMsg& event) {
    RowTexts texts;
    MidiMsg message = event.message;
    const uint8_t channel = message.channel;
    // The channel is removed from the copy before toString(), because it has a column of its own.
    message.channel = MidiMsg::kAnyChannel;
    texts.time = juce::String::formatted("%8.3f", event.time);
    texts.message = juce::String::fromUTF8(message.toString().c_str());
    if (message.type == MidiMsg::NoteOn) texts.message << " ";
    // This relies on the order of the message types: those that come after AllControllersOff get
    // the note name of their number in brackets.
    if (message.type > MidiMsg::AllControllersOff)
        texts.message << " (" << juce::String::fromUTF8(MidiMsg::noteName(message.number).c_str()) << ")";
    // Channels count from 0 in the message and from 1 on screen, so 0 shows as "ch 1".
    if (channel != MidiMsg::kAnyChannel) texts.channel = "ch " + juce::String(channel + 1);
    switch (message.type) {
    case MidiMsg::Controller:
    case MidiMsg::Nrpn:
    case MidiMsg::Rpn:
    case MidiMsg::Aftertouch:
    case MidiMsg::NoteAftertouch:
        texts.value = "value: " + juce::String(message.value);
        break;
    case MidiMsg::PitchBend:
        // Pitch bend is stored as 0 to 16383 with its centre at 8192, so the column shows -8192 to
        // 8191 and 0 at rest.
        texts.value = "value: " + juce::String(message.value - 8192);
        break;
    case MidiMsg::NoteOn:
    case MidiMsg::NoteOff:
        texts.value = "velocity: " + juce::String(message.value);
        break;
    default:
        break;
    }
    texts.messageColour = message.type == MidiMsg::NoteOn    ? kNoteOnColour
                          : message.type == MidiMsg::NoteOff ? kNoteOffColour
                                                             : juce::Colours::black;
    return texts;
}

void LatestMidiEventsComponent::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) {
    g.setFont(rowFont_);
    if (row < 0 || row >= static_cast<int>(events_.size())) {
        g.setColour(kTimeColour);
        g.drawText(kEmptyText, 5, 0, width - 10, height, juce::Justification::centred, true);
        return;
    }
    if (selected) drawListRowSelection(g, *listBox_, 0, listBox_->getRowHeight());
    const RowTexts texts = rowTexts(events_[static_cast<size_t>(row)]);
    const auto left = juce::Justification::centredLeft;
    g.setColour(kTimeColour);
    // The columns join without gaps: each starts where the one before ends, at 55, 88 and 215, so
    // a change of one width moves all that follow.
    g.drawText(texts.time, 5, 0, 50, height, left, true);
    g.setColour(juce::Colours::black);
    g.drawText(texts.channel, 55, 0, 33, height, left, true);
    g.setColour(texts.messageColour);
    g.drawText(texts.message, 88, 0, 127, height, left, true);
    g.setColour(juce::Colours::black);
    g.drawText(texts.value, 215, 0, 80, height, left, true);
}

}  // namespace qndl
