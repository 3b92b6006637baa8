// SPDX-License-Identifier: GPL-3.0-or-later
// One row of the MIDI rule list (MidiMappingsListBoxModel::RowComponent),
// from the layout template "row0": the event button (a menu of the latest
// received events, controllers, programs, MMC commands, pitch bend and
// channel pressure), the channel button, the action button, and either the
// range sliders of a "SetParameter" rule or the preset button of a
// "LoadPreset" rule (the presets menu without its FXP part; the chosen
// library preset's bank and name go into the rule). A click anywhere
// selects the row first. Every menu answer edits the rule the menu was
// opened for; an answer after the row went is dropped.
// Threads: message
#pragma once

#include "editor/options/midi_mapping_list.h"
#include "editor/options/param_range_slider.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class MidiMappingsListBoxModel::RowComponent : public XUISection, public juce::Slider::Listener {
public:
    explicit RowComponent(MidiMappingsListBoxModel& model);
    ~RowComponent() override;

    // Shows rule i of the model's copy.
    void showRule(unsigned index);
    unsigned rowIndex() const { return rowIndex_; }

    void mouseDown(const juce::MouseEvent& event) override;
    void sliderValueChanged(juce::Slider* slider) override;

    XUIButton& messageButton() { return *message_; }
    XUIButton& channelButton() { return *channel_; }
    XUIButton& actionButton() { return *action_; }
    XUIButton& presetButton() { return *preset_; }
    ParamJuceSlider& minimumSlider() { return *minimum_; }
    ParamJuceSlider& maximumSlider() { return *maximum_; }
    juce::Label& rangeLabel() { return *rangeLabel_; }

    // The message menu over the latest events (ids: 3000 + offered event,
    // 1000 + controller, 2000 + program, 4000 + MMC command, 2 pitch bend,
    // 1 channel pressure); `offered` receives the offered events in order.
    static juce::PopupMenu buildMessageMenu(const std::vector<TimedMidiMsg>& latest, std::vector<MidiMsg>& offered);
    // The event a message-menu answer gives a rule on that channel; none
    // for a dismissal or an unknown id.
    static std::optional<MidiMsg> eventForAnswer(int id, uint8_t oldChannel, const std::vector<MidiMsg>& offered);

private:
    void selectOwnRow();
    void showMessageMenu();
    void showChannelMenu();
    void showActionMenu();
    void showPresetMenu();
    // Edits the rule the row shows now, when the row still exists at the
    // answer and the rule is still in the set.
    void editLater(const std::function<bool(MidiMapping&)>& change, const MidiMapping& shown);

    MidiMappingsListBoxModel& model_;
    std::unique_ptr<XUIButton> message_;
    std::unique_ptr<XUIButton> channel_;
    std::unique_ptr<XUIButton> action_;
    std::unique_ptr<juce::Label> rangeLabel_;
    std::unique_ptr<ParamJuceSlider> minimum_;
    std::unique_ptr<ParamJuceSlider> maximum_;
    std::unique_ptr<XUIButton> preset_;
    unsigned rowIndex_ = 0;
};

}  // namespace qndl
