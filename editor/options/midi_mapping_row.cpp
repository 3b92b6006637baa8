// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/midi_mapping_row.h"

#include "editor/options/midi_action_names.h"
#include "editor/options/options_page_helpers.h"
#include "editor/toolbar/presets_menu.h"
#include "editor/ui_manager.h"
#include "gui/message_presenter.h"
#include "gui/safe_component_ptr.h"
#include "gui/xui_description.h"
#include "params/records/preset.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/automatable_params.h"
#include "params/table/param_descriptor.h"

namespace qndl {

namespace {

// Shows one mapping rule as buttons and sliders and turns the user's choices into edits of it. The
// list calls showRule to point the row at a rule, and rows are reused, so the index can change
// over a row's life. Each button opens a menu with a copy of the shown rule; the answer goes
// through editLater, which has the model find that rule by value. The sliders skip that path and
// write by index at once. Menu ids are numeric ranges decoded after the answer, so the code that
// builds a menu and the code that decodes it must agree.
constexpr int kNoEventId = 100000;
constexpr double kOfferedSeconds = 10.0;

// The named actions of ids 1 to 14, in menu order.
constexpr const char* kNamedActions[] = {"NextPreset", "PrevPreset", "NextInstrument", "PrevInstrument",
                                         "Compare",    "ABCopy",     "Undo",           "Redo",
                                         "MidiRewind", "MidiRecord", "MidiStop",       "MidiPause",
                                         "MidiPlay",   "MetronomeToggle"};

bool isOfferedKind(int type) {
    switch (type) {
    case MidiMsg::Controller:
    case MidiMsg::Nrpn:
    case MidiMsg::Rpn:
    case MidiMsg::PitchBend:
    case MidiMsg::Aftertouch:
    case MidiMsg::ProgramChange:
    case MidiMsg::Mmc:
    case MidiMsg::NoteOn:
    case MidiMsg::NoteAftertouch:
        return true;
    default:
        return false;
    }
}

// The wildcards of the offered event decide, so an earlier offer covers a later message that
// differs only where the offer accepts anything.
bool sameOffer(const MidiMsg& a, const MidiMsg& offered) {
    return a.type == offered.type && (offered.channel == MidiMsg::kAnyChannel || a.channel == offered.channel) &&
           (offered.secondByte == MidiMsg::kAnySecondByte || a.secondByte == offered.secondByte) &&
           (offered.number == -1 || a.number == offered.number);
}

juce::String text(const std::string& s) { return juce::String::fromUTF8(s.c_str()); }

juce::String channelText(const MidiMsg& event) {
    if (!event.hasChannel()) return "N/A";
    if (event.channel == MidiMsg::kAnyChannel) return "Any";
    // Channels are stored from 0 and shown from 1, so stored channel 0 reads "1".
    return juce::String(event.channel + 1);
}

std::string familyName(const UILink& link) {
    if (link.manager() == nullptr || link.manager()->layout() == nullptr) return {};
    return link.manager()->layout()->getCurrentThemeName().toStdString();
}

std::unique_ptr<XUIButton> makeButton(XUISection& row, const char* name, juce::Button::Listener*) {
    auto button = std::make_unique<XUIButton>(row.getXUIElement().findButton(name, false));
    button->textFont = juce::Font(11.0f, juce::Font::plain);
    button->textArea = button->getLocalBounds().reduced(4, 0);
    row.addAndMakeVisible(*button);
    return button;
}

std::unique_ptr<ParamJuceSlider> makeSlider(XUISection& row, const char* name, juce::Slider::Listener* listener) {
    const XUIElement element = row.getXUIElement().findSection(name, false, false);
    auto slider = std::make_unique<ParamJuceSlider>();
    slider->setSliderStyle(juce::Slider::LinearBar);
    slider->setBounds(element.getBounds());
    slider->setTooltip(element.getTooltip());
    slider->setRange(0.0, 1.0, 0.0);
    slider->addListener(listener);
    // Added hidden; showRule makes it visible when the rule sets a parameter.
    row.addChildComponent(*slider);
    return slider;
}

}  // namespace

MidiMappingsListBoxModel::RowComponent::RowComponent(MidiMappingsListBoxModel& model)
    : XUISection(model.rowTemplate()), model_(model) {
    message_ = makeButton(*this, "midi_msg", nullptr);
    channel_ = makeButton(*this, "midi_chan", nullptr);
    action_ = makeButton(*this, "action", nullptr);
    const XUIElement labelElement = getXUIElement().findSection("vrange_label", false, false);
    rangeLabel_ = std::make_unique<juce::Label>(juce::String(), "range:");
    rangeLabel_->setFont(juce::Font(12.0f, juce::Font::plain));
    rangeLabel_->setJustificationType(juce::Justification::centredRight);
    rangeLabel_->setBounds(labelElement.getBounds());
    rangeLabel_->setTooltip(labelElement.getTooltip());
    // Lets clicks on the label through to the row, whose mouseDown selects it.
    rangeLabel_->setInterceptsMouseClicks(false, false);
    addChildComponent(*rangeLabel_);
    minimum_ = makeSlider(*this, "vmin01", this);
    maximum_ = makeSlider(*this, "vmax01", this);
    maximum_->getProperties().set("inverted_bar", true);
    preset_ = makeButton(*this, "preset_name", nullptr);
    message_->onClick = [this] { showMessageMenu(); };
    channel_->onClick = [this] { showChannelMenu(); };
    action_->onClick = [this] { showActionMenu(); };
    preset_->onClick = [this] { showPresetMenu(); };
}

MidiMappingsListBoxModel::RowComponent::~RowComponent() = default;

// Fills the controls the rule needs and hides the others; the index must be below the set's size.
// It is kept in rowIndex_, which the menus and sliders use later to get the rule.
void MidiMappingsListBoxModel::RowComponent::showRule(unsigned index) {
    rowIndex_ = index;
    const MidiMapping& rule = model_.set().getMapping(index);
    MidiMsg event = rule.event;
    channel_->setButtonText(channelText(event));
    // The channel has its own button, so the message text is made from a copy with the channel set
    // to any; the rule keeps its channel.
    event.channel = MidiMsg::kAnyChannel;
    message_->setButtonText(text(event.toString()));
    const bool setsParameter = rule.action.name == "SetParameter";
    const bool loadsPreset = rule.action.name == "LoadPreset";
    action_->setButtonText(setsParameter ? text(rule.action.param.getFamilyDisplayName(familyName(model_)))
                                         : getMidiActionDisplayName(rule.action.name));
    if (setsParameter) {
        const juce::String suffix =
            rule.action.param.id() == 0 ? juce::String() : text(paramUnitSuffix(rule.action.param.getUnit()));
        for (ParamJuceSlider* slider : {minimum_.get(), maximum_.get()}) {
            slider->setParamRef(rule.action.param);
            slider->setTextValueSuffix(suffix);
            slider->setRange(0.0, 1.0, 0.0);
        }
        // Without dontSendNotification, showing a rule would call sliderValueChanged and write the
        // set back.
        minimum_->setValue(rule.action.min, juce::dontSendNotification);
        maximum_->setValue(rule.action.max, juce::dontSendNotification);
        // setValue leaves the text alone when the value is unchanged, yet the parameter or unit
        // may differ from the rule shown before.
        minimum_->updateText();
        maximum_->updateText();
    }
    rangeLabel_->setVisible(setsParameter);
    minimum_->setVisible(setsParameter);
    maximum_->setVisible(setsParameter);
    if (loadsPreset) {
        const juce::String bank = text(rule.action.s1), name = text(rule.action.s2);
        // With bank "A" and name "B" the button reads "A/B"; with just one of them set it shows
        // that one, without the slash.
        preset_->setButtonText(bank.isEmpty() && name.isEmpty() ? juce::String("(none)")
                               : bank.isEmpty()                 ? name
                               : name.isEmpty()                 ? bank
                                                                : bank + "/" + name);
    }
    preset_->setVisible(loadsPreset);
    action_->setConnectedEdges(loadsPreset ? juce::Button::ConnectedOnRight : 0);
    preset_->setConnectedEdges(juce::Button::ConnectedOnLeft);
    message_->setConnectedEdges(juce::Button::ConnectedOnRight);
    channel_->setConnectedEdges(juce::Button::ConnectedOnLeft);
}

void MidiMappingsListBoxModel::RowComponent::selectOwnRow() { model_.selectRow(static_cast<int>(rowIndex_)); }

void MidiMappingsListBoxModel::RowComponent::mouseDown(const juce::MouseEvent&) { selectOwnRow(); }

// Runs at once, when the answer is in. The change is made on a copy of the rule as it was when the
// menu opened, and false from the callback drops it. The model then searches for the old value, so
// a rule that sorting has moved is still found, whatever this row shows by now.
void MidiMappingsListBoxModel::RowComponent::editLater(const std::function<bool(MidiMapping&)>& change,
                                                        const MidiMapping& shown) {
    MidiMapping edited = shown;
    if (!change(edited)) return;
    model_.replaceRule(shown, edited);
}

juce::PopupMenu MidiMappingsListBoxModel::RowComponent::buildMessageMenu(const std::vector<TimedMidiMsg>& latest,
                                                                          std::vector<MidiMsg>& offered) {
    juce::PopupMenu menu;
    offered.clear();
    if (latest.empty()) {
        menu.addItem(kNoEventId, "No MIDI event received", false);
    } else {
        menu.addSectionHeader("Pick from last messages");
        const double newest = latest.back().time;
        for (auto it = latest.rbegin(); it != latest.rend(); ++it) {
            // The walk goes from the newest message back, so the first one that is too old ends
            // it. Age is measured from the newest message and not from the clock: with the newest
            // at 25.0, messages from 15.0 on are considered.
            if (it->time < newest - kOfferedSeconds) break;
            if (!isOfferedKind(it->message.type)) continue;
            MidiMsg event = it->message;
            // Clearing the channel makes the same controller on two channels a single offer;
            // eventForAnswer puts the rule's own channel back.
            event.channel = MidiMsg::kAnyChannel;
            bool seen = false;
            for (const MidiMsg& before : offered) seen = seen || sameOffer(event, before);
            if (seen) continue;
            // The size before push_back is the event's index: the first offer gets id 3000 and
            // sits at offered[0].
            menu.addItem(3000 + static_cast<int>(offered.size()), text(event.toString()));
            offered.push_back(event);
        }
        menu.addSeparator();
    }
    juce::PopupMenu controllers, programs, mmc;
    // The id carries the controller number and not the menu position, so controllers left out
    // cause gaps and controller 7, if offered, is 1007.
    for (unsigned n = 0; n < 128; ++n)
        if (MidiMsg::isMappableController(n)) controllers.addItem(1000 + static_cast<int>(n), "Controller " + juce::String(n));
    // Programs count from 1 in the text and from 0 in the id: "Program Change 1" is id 2000.
    for (int p = 0; p < 128; ++p) programs.addItem(2000 + p, "Program Change " + juce::String(p + 1));
    for (int k = 0; k <= 8; ++k) mmc.addItem(4000 + k, text(MidiMsg(MidiMsg::Mmc, k, 0, 0, MidiMsg::kAnyChannel).toString()));
    menu.addSubMenu("Control Change", controllers);
    menu.addSubMenu("Program Change", programs);
    menu.addSubMenu("MIDI Machine Control", mmc);
    menu.addItem(2, "Pitch-bend wheel");
    menu.addItem(1, "Channel pressure (aftertouch)");
    return menu;
}

// Reverses the ids of buildMessageMenu and needs the same offered list that call filled: 1007
// gives controller 7, and 2004 gives program 4, shown as 5. The old channel is carried over to
// messages that have one, so picking another message does not reset the rule's channel.
std::optional<MidiMsg> MidiMappingsListBoxModel::RowComponent::eventForAnswer(int id, uint8_t oldChannel,
                                                                              const std::vector<MidiMsg>& offered) {
    if (id >= 3000 && id < 3000 + static_cast<int>(offered.size())) {
        MidiMsg event = offered[static_cast<size_t>(id - 3000)];
        if (event.hasChannel()) event.channel = oldChannel;
        return event;
    }
    if (id >= 1000 && id < 1128) return MidiMsg(MidiMsg::Controller, id - 1000, 0, 7, oldChannel);
    if (id >= 2000 && id < 2128) return MidiMsg(MidiMsg::ProgramChange, id - 2000, 0, 0, oldChannel);
    if (id >= 4000 && id <= 4008) return MidiMsg(MidiMsg::Mmc, id - 4000, 0, 0, MidiMsg::kAnyChannel);
    if (id == 2) return MidiMsg(MidiMsg::PitchBend, 0, 8192, 14, oldChannel);
    if (id == 1) return MidiMsg(MidiMsg::Aftertouch, 0, 0, 7, oldChannel);
    return std::nullopt;
}

void MidiMappingsListBoxModel::RowComponent::showMessageMenu() {
    selectOwnRow();
    // The index can lie past the end once the set has shrunk, so it is checked before getMapping.
    if (rowIndex_ >= model_.set().size()) return;
    static const std::vector<TimedMidiMsg> kNone;
    const std::vector<TimedMidiMsg>& latest = model_.manager() != nullptr ? model_.manager()->latestMidiEvents() : kNone;
    // Shared with the callback because the ids from 3000 up index this list, and the latest events
    // may have changed by the time of the answer.
    auto offered = std::make_shared<std::vector<MidiMsg>>();
    const juce::PopupMenu menu = buildMessageMenu(latest, *offered);
    const MidiMapping shown = model_.set().getMapping(rowIndex_);
    // The rule is captured by value, and this is used only after safe shows that the row still
    // exists.
    showMenu(menu, message_.get(), [safe = SafeComponentPtr(this), this, shown, offered](int id) {
        if (safe.get() == nullptr) return;
        editLater(
            [&](MidiMapping& rule) {
                const std::optional<MidiMsg> event = eventForAnswer(id, shown.event.channel, *offered);
                if (!event) return false;
                rule.event = *event;
                return true;
            },
            shown);
    });
}

void MidiMappingsListBoxModel::RowComponent::showChannelMenu() {
    selectOwnRow();
    if (rowIndex_ >= model_.set().size()) return;
    const MidiMapping shown = model_.set().getMapping(rowIndex_);
    showMidiChannelMenu(*channel_, [safe = SafeComponentPtr(this), this, shown](int channel) {
        if (safe.get() == nullptr) return;
        editLater(
            [channel](MidiMapping& rule) {
                // A negative answer stands for any channel; others are stored as they come, so 0
                // is stored as 0 and channelText shows it as "1".
                rule.event.channel = channel < 0 ? MidiMsg::kAnyChannel : static_cast<uint8_t>(channel);
                return true;
            },
            shown);
    });
}

void MidiMappingsListBoxModel::RowComponent::showActionMenu() {
    selectOwnRow();
    if (rowIndex_ >= model_.set().size()) return;
    model_.updateLookAndFeelTheme();
    AllUserParams params;
    if (model_.hub() != nullptr && model_.hub()->aup() != nullptr) {
        // The user parameters are taken under the lock and the menu is built after its release, so
        // the lock is not held while the menu is open.
        const AupLock lock(*model_.hub()->aup(), aup_level::kLists);
        params = model_.hub()->aup()->userParams();
    }
    const std::string family = familyName(model_);
    juce::PopupMenu parameters, sequencer, menu;
    auto refs = std::make_shared<std::vector<ParamRef>>();
    for (int i = 0; i < static_cast<int>(params.size()); ++i) {
        const UserParamEntry& entry = AllUserParams::getEntry(params, i);
        // Entries with id 0 get no menu item but still go into refs, which keeps its index equal
        // to i: if entry 1 is left out, entry 2 has id 1002 and is found at refs[2].
        refs->push_back(entry.ref);
        if (entry.ref.id() != 0) parameters.addItem(1000 + i, text(entry.ref.getFamilyDisplayName(family)));
    }
    menu.addSubMenu("Set Parameter", parameters);
    menu.addItem(2000, "Load Preset");
    const char* const kNamedTexts[] = {"Next Preset", "Previous Preset", "Next Instrument", "Previous Instrument",
                                       "A/B preset switch", "A/B preset copy", "Undo", "Redo"};
    // The texts must follow the order of kNamedActions: item 5, "A/B preset switch", is decoded as
    // kNamedActions[4], "Compare".
    for (int i = 0; i < 8; ++i) menu.addItem(i + 1, kNamedTexts[i]);
    const char* const kSequencerTexts[] = {"Rewind MIDI sequence", "Record MIDI sequence", "Stop MIDI sequence",
                                           "Pause MIDI sequence",  "Play MIDI sequence",   "Toggle metronome"};
    // Continues the numbering at 9, so "Rewind MIDI sequence" is decoded as kNamedActions[8].
    for (int i = 0; i < 6; ++i) sequencer.addItem(i + 9, kSequencerTexts[i]);
    menu.addSubMenu("MIDI sequencer (standalone)", sequencer);
    const MidiMapping shown = model_.set().getMapping(rowIndex_);
    showMenu(menu, action_.get(), [safe = SafeComponentPtr(this), this, shown, refs](int id) {
        if (safe.get() == nullptr) return;
        editLater(
            [&](MidiMapping& rule) {
                if (id >= 1000 && id < 1000 + static_cast<int>(refs->size())) {
                    rule.action.name = "SetParameter";
                    rule.action.flags = MidiMappingActionData::kUsesParam | MidiMappingActionData::kUsesRange;
                    rule.action.param = (*refs)[static_cast<size_t>(id - 1000)];
                    // A newly chosen parameter starts with the full range; the old rule's limits
                    // are not kept.
                    rule.action.min = 0.0f;
                    rule.action.max = 1.0f;
                } else if (id == 2000) {
                    rule.action.name = "LoadPreset";
                    // s1 and s2 stay as they were; if both are empty, the preset button shows
                    // "(none)" until a preset is chosen.
                    rule.action.flags = MidiMappingActionData::kUsesString1 | MidiMappingActionData::kUsesString2;
                } else if (id >= 1 && id <= 14) {
                    rule.action = MidiMappingActionData::makeNamed(kNamedActions[id - 1]);
                } else {
                    return false;
                }
                return true;
            },
            shown);
    });
}

void MidiMappingsListBoxModel::RowComponent::showPresetMenu() {
    selectOwnRow();
    if (rowIndex_ >= model_.set().size() || model_.manager() == nullptr || model_.manager()->presetFilter() == nullptr)
        return;
    const MidiMapping shown = model_.set().getMapping(rowIndex_);
    if (shown.action.name != "LoadPreset") return;
    // The library preset chosen is kept by bank and name, as a rule stores
    // it; a dismissal (or "view all presets") leaves the rule alone.
    showPresetsMenu(model_, preset_.get(), false,
                    [safe = SafeComponentPtr(this), this, shown](const Preset* preset, const juce::File&) {
                        if (safe.get() == nullptr || preset == nullptr) return;
                        const std::string bank = preset->info.bank, name = preset->info.name;
                        // Capturing by reference works here because editLater calls the change
                        // before it returns.
                        editLater(
                            [&](MidiMapping& rule) {
                                rule.action.s1 = bank;
                                rule.action.s2 = name;
                                return true;
                            },
                            shown);
                    });
}

// Writes by index, without the search by value, because the rule is read and replaced within this
// one call. Each reported value change stores and announces the whole set, and writeEdit makes the
// rule the remembered selection.
void MidiMappingsListBoxModel::RowComponent::sliderValueChanged(juce::Slider* slider) {
    if (rowIndex_ >= model_.set().size()) return;
    const MidiMapping shown = model_.set().getMapping(rowIndex_);
    if (shown.action.name != "SetParameter") return;
    MidiMapping edited = shown;
    const float value = static_cast<float>(juce::jlimit(0.0, 1.0, slider->getValue()));
    // Only the two range sliders have this row as their listener, so one that is not the minimum
    // is the maximum.
    if (slider == minimum_.get())
        edited.action.min = value;
    else
        edited.action.max = value;
    model_.writeEdit(rowIndex_, edited);
}

}  // namespace qndl
