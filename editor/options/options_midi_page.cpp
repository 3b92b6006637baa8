// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/options_midi_page.h"

#include "editor/options/options_page_helpers.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "gui/drawing.h"
#include "gui/gui_utils.h"
#include "gui/look_and_feel.h"
#include "gui/message_presenter.h"
#include "gui/safe_component_ptr.h"
#include "gui/xui_description.h"
#include "midi/mapping_store.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

namespace qndl {

namespace {

// Shows and edits the MIDI mapping set in use, which lives in the shared parameters reached
// through hub() and is read or changed under an AupLock. Changes to its channel, transposition or
// rules go through editSet, which locks, changes and then announces. The set menu works with the
// store of saved sets instead: it selects, saves, or attaches a set's name to the preset. Menu and
// dialog answers can arrive after the page is gone, so their callbacks test a SafeComponentPtr
// before touching it.
constexpr const char* kHelpText =
    "MIDI Mappings is a list of associations between a MIDI event (Note On, MIDI controller/pedal, Program Change, "
    "etc) and a Sonavire action. Many actions are available, such as setting the value of an internal Sonavire "
    "parameter, or loading a preset.";
constexpr const char* kUnsavedMark = " (unsaved!)";

// Sets are numbered from kFirstSet, apart from the commands: the third set listed has id 102. No
// entry uses 0, which JUCE reports for a dismissed menu.
enum SetMenuId { kBrowse = 1, kSave = 2, kSaveAs = 3, kSetAsDefault = 4, kAttach = 5, kFirstSet = 100 };

juce::String text(const std::string& s) { return juce::String::fromUTF8(s.c_str()); }

std::unique_ptr<XUIButton> makeButton(juce::Component& page, const XUIElement& element, const char* name,
                                      const juce::Font& font) {
    auto button = std::make_unique<XUIButton>(element.findButton(name, false));
    button->textFont = font;
    page.addAndMakeVisible(*button);
    return button;
}

}  // namespace

MidiPanel::MidiPanel(UILink* parent) : UILink(parent) {
    const XUIElement element = optionsPageElement(*this, "midi_options_panel");
    setSize(element.getWidth(), element.getHeight());
    latest_ = std::make_unique<LatestMidiEventsComponent>(this, element.findSection("latest_midi_events", false, false));
    addAndMakeVisible(*latest_);

    const XUIElement listElement = element.findSection("midimappings_listbox", false, false);
    // The list box keeps a plain pointer to its model, so the model is made first and told about
    // the list afterwards.
    model_ = std::make_unique<MidiMappingsListBoxModel>(this, listElement.findSection("row0", false, false));
    list_ = std::make_unique<juce::ListBox>(juce::String(), model_.get());
    model_->setListBox(list_.get());
    list_->setBounds(listElement.getBounds());
    list_->setRowHeight(18);
    addAndMakeVisible(*list_);

    const juce::Font label(13.0f, juce::Font::plain);
    setMenu_ = makeButton(*this, element, "midimappings_menu", juce::Font(13.0f, juce::Font::bold));
    // Leaves 12 pixels at the left free of text: a button 200 wide gets a text area from 12 to
    // 200.
    setMenu_->textArea = {12, 0, setMenu_->getWidth() - 12, setMenu_->getHeight()};
    setMenu_->arrowDirection = 3;
    setLabel_ = attachLabelLeft("Current MIDI Mapping: ", label, *setMenu_);
    channel_ = makeButton(*this, element, "channels_filter", label);
    channelLabel_ = attachLabelLeft("Notes Channel", label, *channel_);
    transpose_ = makeButton(*this, element, "transpose", label);
    transposeLabel_ = attachLabelLeft("Notes Transposition", label, *transpose_);
    insert_ = makeButton(*this, element, "insert", label);
    insert_->setButtonText("Insert");
    delete_ = makeButton(*this, element, "delete", label);
    delete_->setButtonText("Delete");

    help_ = std::make_unique<juce::Label>();
    help_->setFont(juce::Font(12.0f, juce::Font::plain));
    help_->setJustificationType(juce::Justification::bottomLeft);
    help_->setBounds(element.findSection("midimappings_help", false, false).getBounds());
    help_->setText(kHelpText, juce::dontSendNotification);
    addAndMakeVisible(*help_);

    // The handlers can hold a plain this because the page owns the buttons.
    setMenu_->onClick = [this] { showSetMenu(); };
    channel_->onClick = [this] { showChannelMenu(); };
    transpose_->onClick = [this] { showTransposeMenu(); };
    insert_->onClick = [this] { insertRule(); };
    delete_->onClick = [this] { deleteRule(); };
    // Comes last because it writes to the three buttons made above.
    updateView();
}

// The list goes before the model it points to.
MidiPanel::~MidiPanel() {
    latest_.reset();
    list_.reset();
    model_.reset();
}

// Null when the link has no manager, so callers check before use.
MidiMappingsManager* MidiPanel::store() const {
    return manager() != nullptr ? &manager()->processor().getMidiMappingsManager() : nullptr;
}

std::string MidiPanel::currentSetName() const {
    if (hub() == nullptr || hub()->aup() == nullptr) return {};
    // The name is returned as a copy, so it stays valid once the lock is released.
    const AupLock lock(*hub()->aup(), aup_level::kLists);
    const auto* set = dynamic_cast<const MidiMappingSet*>(hub()->aup()->mappingSet().get());
    return set != nullptr ? set->getName() : std::string();
}

void MidiPanel::updateView() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    const AupLock lock(*hub()->aup(), aup_level::kAll);
    const auto* set = dynamic_cast<const MidiMappingSet*>(hub()->aup()->mappingSet().get());
    if (set == nullptr) return;
    juce::String name = text(set->getName());
    const StoredMidiMappingSet* stored = store() != nullptr ? store()->findSet(set->getName()) : nullptr;
    // Marked when no stored set has this name, or when the stored one differs from the set in use,
    // as after an edit.
    if (stored == nullptr || !stored->equals(*set)) name << kUnsavedMark;
    setMenu_->setButtonText(name);
    const int channel = set->getChannel();
    // Channels count from 0 inside and from 1 on screen: 0 shows as 1 and 15 as 16; a value
    // outside that range shows as Any.
    channel_->setButtonText(channel >= 0 && channel <= 15 ? juce::String(channel + 1) : juce::String("Any"));
    transpose_->setButtonText(juce::String(set->getTranspose()));
}

void MidiPanel::showSetMenu() {
    MidiMappingsManager* mappings = store();
    if (mappings == nullptr) return;
    mappings->refresh(true);
    // Read once when the menu opens. It decides both the entry's text and its action, so the entry
    // does what it said even if the preset changes meanwhile.
    bool presetNamesSet = false;
    if (hub() != nullptr && hub()->aup() != nullptr) {
        const AupLock lock(*hub()->aup(), aup_level::kValues);
        presetNamesSet = !hub()->aup()->presetInfo().midiMappingName().empty();
    }
    const std::string current = currentSetName();
    juce::PopupMenu menu;
    // Shared with the callback, which can run after this method returns. An id therefore still
    // leads to the name the user saw, even if the store has changed.
    auto listed = std::make_shared<std::vector<std::string>>();
    for (unsigned i = 0; i < mappings->size(); ++i) {
        listed->push_back(mappings->getSetName(i));
        menu.addItem(kFirstSet + static_cast<int>(i), text(listed->back()), true, listed->back() == current);
    }
    menu.addSeparator();
    menu.addItem(kSave, "Save");
    menu.addItem(kSaveAs, "Save as...");
    menu.addItem(kSetAsDefault, "Set as default");
    menu.addItem(kAttach, presetNamesSet ? "Detach current preset" : "Attach to current preset");
    menu.addItem(kBrowse, "Browse...");
    updateLookAndFeelTheme();
    showMenu(menu, setMenu_.get(), [safe = SafeComponentPtr(this), this, listed, presetNamesSet](int id) {
        if (safe.get() == nullptr) return;
        // Bounded by the list size before indexing; a dismissed menu gives 0 and matches no
        // branch.
        if (id >= kFirstSet && id < kFirstSet + static_cast<int>(listed->size())) {
            selectSetByName((*listed)[static_cast<size_t>(id - kFirstSet)]);
        } else if (id == kSave || id == kSaveAs) {
            save(id == kSaveAs);
        } else if (id == kSetAsDefault) {
            if (manager() != nullptr && manager()->mappingSelection() != nullptr)
                manager()->mappingSelection()->setDefaultSetName(currentSetName());
        } else if (id == kAttach) {
            attachToPreset(!presetNamesSet);
        } else if (id == kBrowse) {
            openPathInFileBrowser(MidiMappingsManager::getFolderPath(), true);
        }
    });
}

void MidiPanel::selectSetByName(const std::string& name) {
    MidiMappingsManager* mappings = store();
    if (mappings == nullptr || manager()->mappingSelection() == nullptr) return;
    // The lookup follows a refresh, so a set that has disappeared since the menu opened is
    // ignored.
    mappings->refresh(true);
    if (mappings->findSet(name) != nullptr) manager()->mappingSelection()->selectSetByName(name);
}

void MidiPanel::save(bool askAlways) {
    MidiMappingsManager* mappings = store();
    if (mappings == nullptr) return;
    const std::string current = currentSetName();
    const StoredMidiMappingSet* stored = mappings->findSet(current);
    // Saves without asking only over an existing set that is not built in and has a usable path. A
    // built-in or never saved set leads to the name dialog even for plain Save.
    if (!askAlways && stored != nullptr && !stored->builtIn && !stored->path.isInvalid() && !stored->path.isEmpty()) {
        saveUnder(current);
        updateView();
        return;
    }
    askText("Save MIDI mappings as..", "Enter a name for these MIDI mappings", "fname", text(current),
            [safe = SafeComponentPtr(this), this](bool ok, const juce::String& answer) {
                if (safe.get() == nullptr) return;
                if (ok) {
                    const std::string name = answer.toStdString();
                    const StoredMidiMappingSet* named = store()->findSet(name);
                    // A built-in name is refused with a warning and an empty one is dropped; the
                    // view is updated either way.
                    if (named != nullptr && named->builtIn)
                        showWarningMessage("Cannot overwrite built-in MIDI mappings");
                    else if (!name.empty())
                        saveUnder(name);
                }
                updateView();
            });
}

// Copies the set under the lock and writes the copy after releasing it, so the lock is not held
// during file access.
void MidiPanel::saveUnder(const std::string& name) {
    MidiMappingSet copy;
    if (hub() != nullptr && hub()->aup() != nullptr) {
        const AupLock lock(*hub()->aup(), aup_level::kLists);
        if (const auto* set = dynamic_cast<const MidiMappingSet*>(hub()->aup()->mappingSet().get())) copy = *set;
    }
    // On failure the user is warned and the selection stays as it was.
    if (!MidiMappingsManager::saveSet(name, copy)) {
        showWarningMessage("Could not save the MIDI mappings as \"" + text(name) + ".snm\" in " +
                           text(MidiMappingsManager::getFolderPath().toString()));
        return;
    }
    // Must precede the selection, which looks the name up in the store and ignores one it does not
    // find.
    store()->refresh(true);
    selectSetByName(name);
}

void MidiPanel::attachToPreset(bool attach) {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    // Read before the lock below, since currentSetName takes a lock of its own. Detaching stores
    // an empty name, which showSetMenu reads as not attached.
    const std::string name = attach ? currentSetName() : std::string();
    {
        const AupLock lock(*hub()->aup(), aup_level::kValues);
        hub()->aup()->presetInfo().setMidiMappingName(name);
    }
    // Announced with no level held: the listeners lock from level 0 up.
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

// Runs the change on the live set while kLists is held, so the change must not announce anything
// itself. Without a set it is not called and nothing is announced.
void MidiPanel::editSet(const std::function<void(MidiMappingSet&)>& change) {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    {
        const AupLock lock(*hub()->aup(), aup_level::kLists);
        auto* set = dynamic_cast<MidiMappingSet*>(hub()->aup()->mappingSet().get());
        if (set == nullptr) return;
        change(*set);
    }
    // Announced with no level held: the listeners lock from level 0 up.
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

void MidiPanel::showChannelMenu() {
    showMidiChannelMenu(*channel_, [safe = SafeComponentPtr(this), this](int channel) {
        if (safe.get() == nullptr) return;
        editSet([channel](MidiMappingSet& set) { set.setChannel(channel); });
    });
}

void MidiPanel::showTransposeMenu() {
    juce::PopupMenu menu;
    // The offset of 1000 turns -36 to 36 into ids 964 to 1036. Without it, no transposition would
    // have id 0, the same as a dismissed menu.
    for (int value = -36; value <= 36; ++value)
        menu.addItem(value + 1000, value == 0 ? juce::String("0 (do not transpose)")
                                              : (value > 0 ? "+" : "") + juce::String(value));
    updateLookAndFeelTheme();
    showMenu(menu, transpose_.get(), [safe = SafeComponentPtr(this), this](int id) {
        // Turns away 0 from a dismissed menu, which would otherwise become a transposition of
        // -1000.
        if (safe.get() == nullptr || id < 1000 - 36 || id > 1000 + 36) return;
        editSet([id](MidiMappingSet& set) { set.setTranspose(id - 1000); });
    });
}

void MidiPanel::insertRule() {
    // Is -1 when no row is selected; an empty rule is then inserted instead of a copy of the
    // selected one.
    const int row = list_->getSelectedRow();
    // Capturing by reference works because editSet calls the change before it returns.
    editSet([&](MidiMappingSet& set) {
        // The row is checked against the set under the lock, as the list on screen may lag behind
        // it.
        const MidiMapping rule = row >= 0 && row < static_cast<int>(set.size()) ? set.getMapping(static_cast<unsigned>(row))
                                                                               : MidiMappingsListBoxModel::emptyRule();
        set.beginEdit();
        set.addMapping(rule, false);
        // Sorting can move the new rule, so it need not end up last.
        set.sortAndUpdateDigest();
    });
}

void MidiPanel::deleteRule() {
    const int row = list_->getSelectedRow();
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    editSet([&](MidiMappingSet& set) {
        set.beginEdit();
        // An outdated row or -1 removes nothing, though the edit is still completed and announced.
        if (row >= 0 && row < static_cast<int>(set.size())) set.removeMappingAt(static_cast<unsigned>(row));
        set.sortAndUpdateDigest();
    });
    // Keeps the same row number, now held by the rule that moved up, so Delete can be used
    // repeatedly.
    list_->selectRow(row);
}

void MidiPanel::paint(juce::Graphics& g) {
    if (SnvLookAndFeel::hasInstance())
        SnvLookAndFeel::getInstance()->drawRoundedBox(g, latest_->getBounds(), juce::Colours::white,
                                                      juce::Colours::black.withAlpha(0.5f));
    const juce::Rectangle<float> list = list_->getBounds().toFloat();
    const juce::Rectangle<float> insert = insert_->getBounds().toFloat();
    // Traces one shape around the list and the button strip below its right part, 2.5 pixels
    // outside. With a list from (10, 100) to (410, 300) and Insert at x 300 with its bottom at
    // 325, the right edge runs down to 327.5, turns left to 297.5, then goes up to 302.5 under the
    // list.
    juce::Path outline;
    outline.startNewSubPath(list.getX() - 2.5f, list.getBottom() + 2.5f);
    outline.lineTo(list.getX() - 2.5f, list.getY() - 2.5f);
    outline.lineTo(list.getRight() + 2.5f, list.getY() - 2.5f);
    outline.lineTo(list.getRight() + 2.5f, insert.getBottom() + 2.5f);
    outline.lineTo(insert.getX() - 2.5f, insert.getBottom() + 2.5f);
    outline.lineTo(insert.getX() - 2.5f, list.getBottom() + 2.5f);
    outline.closeSubPath();
    const juce::Path rounded = outline.createPathWithRoundedCorners(6.5f);
    g.setColour(juce::Colours::white);
    // Filled before the stroke, so that the thin line stays visible on top.
    g.fillPath(rounded);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.strokePath(rounded, juce::PathStrokeType(0.4f));
}

}  // namespace qndl
