// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/midi_learn_panel.h"

#include "editor/options/midi_action_names.h"
#include "editor/ui_manager.h"
#include "gui/look_and_feel.h"
#include "gui/xui_description.h"
#include "midi/mapping_set.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

namespace qndl {
namespace {

// Waits for a MIDI event that suits one action and rewrites the mapping set so that this event
// drives it. Batches arrive in midiEventsReceived, are filtered by accepts, and go to assign,
// which edits the set under the lock and starts the timer. The timer's two ticks first lift the
// learning flag, then close the panel. Once assigned_ is set, further batches are ignored.
constexpr int kAllLevels = 15;

// A parameter is named as the current theme's family calls it; without a manager or layout the
// family stays empty. A preset action shows its own text from s2.
juce::String titleOf(const UILink& link, const MidiMappingActionData& action) {
    if (action.name == "SetParameter") {
        std::string family;
        if (link.manager() != nullptr && link.manager()->layout() != nullptr)
            family = link.manager()->layout()->getCurrentThemeName().toStdString();
        return juce::String::fromUTF8(action.param.getFamilyDisplayName(family).c_str());
    }
    if (action.name == "LoadPreset") return juce::String::fromUTF8(action.s2.c_str());
    return getMidiActionDisplayName(action.name);
}

}  // namespace

MidiLearnComponent::MidiLearnComponent(UILink* parent, const MidiMappingActionData& action)
    : UILink(parent), action_(action) {
    const bool parameter = action_.name == "SetParameter";
    acceptNoteOn_ = acceptProgramChange_ = acceptMmc_ = !parameter;
    titleLabel_ = std::make_unique<juce::Label>("title", "MIDI Learn: " + titleOf(*this, action_));
    titleLabel_->setFont(juce::Font(18.0f, juce::Font::bold));
    titleLabel_->setJustificationType(juce::Justification::centred);
    // Labels let clicks through, so a click on the text also reaches mouseDown and closes the
    // panel.
    titleLabel_->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*titleLabel_);
    hintLabel_ = std::make_unique<juce::Label>("hint", "Move the midi controller that you want to assign...");
    hintLabel_->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*hintLabel_);
    // Setting the size calls resized, which uses both labels, so they must exist by now.
    setSize(280, 110);
    setWantsKeyboardFocus(true);
    setLearning(true);
}

MidiLearnComponent::~MidiLearnComponent() {
    stopTimer();
    titleLabel_.reset();
    hintLabel_.reset();
    // Needed also when the panel goes before the first tick or without an assignment, otherwise
    // the flag would stay set.
    setLearning(false);
}

void MidiLearnComponent::setLearning(bool active) {
    if (manager() != nullptr) manager()->setMidiLearnActive(active);
}

bool MidiLearnComponent::accepts(const MidiMsg& message) const {
    switch (message.type) {
    case MidiMsg::Controller:
    case MidiMsg::Nrpn:
    case MidiMsg::PitchBend: return true;
    case MidiMsg::ProgramChange: return acceptProgramChange_;
    case MidiMsg::Mmc: return acceptMmc_;
    case MidiMsg::NoteOn: return acceptNoteOn_;
    default: return false;
    }
}

void MidiLearnComponent::midiEventsReceived(const std::vector<TimedMidiMsg>& events) {
    if (assigned_) return;
    for (const TimedMidiMsg& event : events) {
        if (!accepts(event.message)) continue;
        MidiMsg pattern = event.message;
        // Replaced before assign, so the removal and the new mapping both work with the
        // any-channel pattern.
        pattern.channel = MidiMsg::kAnyChannel;
        // The loop does not stop here. With controllers 7 and 10 in one batch, the second call
        // removes the action's mapping to 7 and leaves the one to 10.
        assign(pattern);
    }
}

void MidiLearnComponent::assign(const MidiMsg& pattern) {
    Aup* aup = hub() != nullptr ? hub()->aup() : nullptr;
    if (aup == nullptr) return;
    {
        // The lock covers the edit only; the block ends before listeners are notified.
        const AupLock lock(*aup, kAllLevels);
        MappingSetSlot& slot = aup->mappingSet();
        if (slot.empty()) slot.reset(std::make_unique<MidiMappingSet>());
        auto* set = dynamic_cast<MidiMappingSet*>(slot.get());
        // A slot holding another kind of set is left alone. assigned_ stays false, so the panel
        // goes on listening.
        if (set == nullptr) return;
        set->beginEdit();
        set->removeMappingsForEvent(pattern);
        // Both removals come before the addition; done afterwards, they would take the new mapping
        // out again.
        set->removeMappingsWithAction(action_);
        set->addMapping(MidiMapping(pattern, action_), true);
        set->sortAndUpdateDigest();
        set->endEdit();
    }
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
    hintLabel_->setText("Assigned to " + juce::String(pattern.toString()), juce::dontSendNotification);
    startTimer(kTickMs);
    assigned_ = true;
}

void MidiLearnComponent::timerCallback() {
    // Tick 1, after 200 ms, clears the learning flag; tick 2, at 400 ms, closes.
    if (++closeTicks_ == 2)
        close();
    else
        setLearning(false);
}

void MidiLearnComponent::close() {
    stopTimer();
    // A second click or Escape after closing ends here and starts no second fade.
    if (!isVisible()) return;
    juce::Desktop::getInstance().getAnimator().fadeOut(this, kFadeMs);
    setVisible(false);
}

void MidiLearnComponent::mouseDown(const juce::MouseEvent&) { close(); }

bool MidiLearnComponent::keyPressed(const juce::KeyPress& key) {
    if (key.getKeyCode() != juce::KeyPress::escapeKey) return false;
    close();
    return true;
}

void MidiLearnComponent::resized() {
    titleLabel_->setBounds(10, 15, getWidth() - 20, 25);
    hintLabel_->setBounds(30, 35, getWidth() - 60, getHeight() - 40);
}

void MidiLearnComponent::paint(juce::Graphics& g) {
    SnvLookAndFeel::getInstance()->drawPanelBackground(g, getLocalBounds());
}

}  // namespace qndl
