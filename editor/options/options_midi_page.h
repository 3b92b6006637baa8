// SPDX-License-Identifier: GPL-3.0-or-later
// The "MIDI" page of the options dialog (MidiPanel): which stored mapping
// set is in use (" (unsaved!)" after an edit), saving it under a name,
// making it the default, attaching it to or detaching it from the preset,
// opening the folder of mapping files, the notes' channel filter and
// transposition, inserting and deleting rules; beside them the latest
// received MIDI messages and the rule list. Every edit goes into the
// editor-side record and is announced as group 105 (the page included), so
// each announcement refreshes the page.
// Threads: message
// Failure: a save the store refuses (a name it does not take, a folder it
// cannot write) is reported in a warning naming the file.
//     std::unique_ptr<MidiPanel> page = std::make_unique<MidiPanel>(&dialogLink);
#pragma once

#include "editor/options/latest_midi_events_list.h"
#include "editor/options/midi_mapping_list.h"
#include "editor/ui_link.h"
#include "gui/xui_button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace qndl {

class MidiMappingsManager;

class MidiPanel : public juce::Component, public UILink {
public:
    explicit MidiPanel(UILink* parent);
    ~MidiPanel() override;

    void paint(juce::Graphics& g) override;
    void paramsChanged(const ParamGroupMask&) override { updateView(); }
    virtual void updateView();

    XUIButton& setMenuButton() { return *setMenu_; }
    XUIButton& channelButton() { return *channel_; }
    XUIButton& transposeButton() { return *transpose_; }
    XUIButton& insertButton() { return *insert_; }
    XUIButton& deleteButton() { return *delete_; }
    juce::ListBox& ruleList() { return *list_; }
    MidiMappingsListBoxModel& ruleModel() { return *model_; }
    LatestMidiEventsComponent& latestEvents() { return *latest_; }

private:
    MidiMappingsManager* store() const;
    std::string currentSetName() const;
    void showSetMenu();
    void selectSetByName(const std::string& name);
    void save(bool askAlways);
    void saveUnder(const std::string& name);
    void attachToPreset(bool attach);
    void showChannelMenu();
    void showTransposeMenu();
    void insertRule();
    void deleteRule();
    // Changes the editor-side set under level 1 and announces it, still
    // holding the level (the level locks are recursive).
    void editSet(const std::function<void(MidiMappingSet&)>& change);

    std::unique_ptr<LatestMidiEventsComponent> latest_;
    std::unique_ptr<MidiMappingsListBoxModel> model_;
    std::unique_ptr<juce::ListBox> list_;
    std::unique_ptr<XUIButton> setMenu_;
    std::unique_ptr<juce::Label> setLabel_;
    std::unique_ptr<XUIButton> channel_;
    std::unique_ptr<juce::Label> channelLabel_;
    std::unique_ptr<XUIButton> transpose_;
    std::unique_ptr<juce::Label> transposeLabel_;
    std::unique_ptr<XUIButton> insert_;
    std::unique_ptr<XUIButton> delete_;
    std::unique_ptr<juce::Label> help_;
};

}  // namespace qndl
