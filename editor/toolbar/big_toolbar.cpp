// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/big_toolbar.h"

#include "editor/ab_compare.h"
#include "editor/commands.h"
#include "editor/freeze_filter.h"
#include "editor/help_menu.h"
#include "editor/toolbar/preset_difference_view.h"
#include "editor/toolbar/presets_menu.h"
#include "editor/toolbar/presets_menu_button.h"
#include "editor/toolbar/toolbar_logo.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "editor/undo_ring.h"
#include "editor/window_messages.h"
#include "gui/balloon_component.h"
#include "gui/component_registry.h"
#include "gui/fake_modal_window_holder.h"
#include "gui/message_presenter.h"
#include "midi/mapping_action_data.h"
#include "params/sync/all_user_params_record.h"
#include "presets/presets_manager.h"

namespace qndl {
namespace {

// Builds the toolbar's buttons from a fixed list of layout ids and turns a click into a command, a
// window, a menu or a change to the live record. The buttons report to buttonClicked, which adds
// the modifier keys and the hold time; handleClick then finds the id by pointer and picks the
// action. The table of ids and buttons also serves the toggle-state setters, which use the result
// of button() directly, so an id they name must be in the list.
constexpr int kLongPressMilliseconds = 500;
// Kept out of the revert's mask, so a revert leaves the live record's control notes as they are.
constexpr int kLeafControlNotes = 69;

// An id added here gets a button and a listener, but its click has no action of its own until
// handleClick has a branch for it.
const char* const kButtonIds[] = {"btn_back",     "btn_preset",    "btn_forward", "btn_save",
                                  "btn_edit",     "btn_freeze",    "btn_ab_copy", "btn_ab_switch",
                                  "btn_options",  "btn_help",      "btn_undo",    "btn_redo"};

}  // namespace

BigToolbar::BigToolbar(UILink* parent, const XUIElement& section) : XUISection(section), UILink(parent) {
    for (const char* id : kButtonIds) {
        const XUIElement element = section.findButton(id, false);
        // The id is wrapped in a juce::String because == on two char pointers would compare
        // addresses, not text.
        std::unique_ptr<XUIButton> button = juce::String(id) == "btn_preset"
                                                ? std::make_unique<PresetsMenuButton>(this, element)
                                                : std::make_unique<XUIButton>(element);
        addAndMakeVisible(*button);
        button->addListener(this);
        buttons_.emplace_back(id, std::move(button));
    }
    if (FreezeFilter* freeze = manager()->freezeFilter())
        button("btn_freeze")->setToggleState(freeze->isEnabled(), juce::dontSendNotification);
    logo_ = std::make_unique<LogoSection>(this, section.findSection("logo", false, false));
    addAndMakeVisible(*logo_);
    // Connected after the loop, since the slot writes to two of the buttons. The direct call below
    // sets their first state, as the signal only reports later changes.
    if (PresetABCompare* ab = manager()->abCompare()) ab->changed.connect(this, &BigToolbar::refreshCompareButtons);
    refreshCompareButtons();
}

BigToolbar::~BigToolbar() {
    // The signals are cut before the table is emptied: a change arriving in between would reach
    // refreshCompareButtons, where button() would then return null.
    disconnectAll();
    buttons_.clear();
    logo_.reset();
}

// The table keeps ownership; the pointer is good until the destructor clears it. An unknown id
// gives null.
XUIButton* BigToolbar::button(const char* id) const {
    for (const auto& [name, b] : buttons_)
        if (name == id) return b.get();
    return nullptr;
}

PresetsMenuButton* BigToolbar::presetsButton() const {
    return dynamic_cast<PresetsMenuButton*>(button("btn_preset"));
}

void BigToolbar::refreshCompareButtons() {
    PresetABCompare* ab = manager()->abCompare();
    if (ab == nullptr) return;
    // Testing against kAll asks whether at least one group differs, whichever it is.
    button("btn_ab_copy")->setToggleState(ab->differenceGroups().testGroup(group::kAll), juce::dontSendNotification);
    button("btn_ab_switch")->setToggleState(ab->isShowingB(), juce::dontSendNotification);
}

void BigToolbar::setPresetManagerButtonState(bool open) {
    button("btn_edit")->setToggleState(open, juce::dontSendNotification);
}

void BigToolbar::buttonClicked(juce::Button* clicked) {
    // A button of another class has no recorded modifiers and counts as clicked without keys; a
    // long press still works for it.
    auto* themed = dynamic_cast<XUIButton*>(clicked);
    handleClick(clicked, themed != nullptr ? themed->lastClickModifiers : juce::ModifierKeys(),
                static_cast<int>(clicked->getMillisecondsSinceButtonDown()));
}

void BigToolbar::invoke(int commandId) {
    // The second argument asks for an asynchronous call, so handleClick goes on before the command
    // runs. Without a command manager the request is dropped.
    if (juce::ApplicationCommandManager* commands = manager()->commandManager())
        (void)commands->invokeDirectly(commandId, true);
}

void BigToolbar::postMidiLearn(const char* action) { postMidiLearnMessage(MidiMappingActionData::makeNamed(action)); }

void BigToolbar::handleClick(juce::Button* clicked, const juce::ModifierKeys& modifiers, int heldMilliseconds) {
    updateLookAndFeelTheme();
    const bool command = modifiers.isCtrlDown();
    // The comparison is strict: a press of 500 ms is still a plain click, one of 501 ms a pop-up
    // click.
    const bool popup = modifiers.isRightButtonDown() || heldMilliseconds > kLongPressMilliseconds;
    SonavireUIManager& root = *manager();
    const juce::String id = [&] {
        for (const auto& [name, b] : buttons_)
            if (b.get() == clicked) return name;
        return juce::String();
    }();

    if (id == "btn_back") {
        if (command) postMidiLearn("PrevPreset");
        else invoke(popup ? kCmdPreviousInstrument : kCmdPreviousPreset);
    } else if (id == "btn_forward") {
        if (command) postMidiLearn("NextPreset");
        else invoke(popup ? kCmdNextInstrument : kCmdNextPreset);
    } else if (id == "btn_preset") {
        if (command) {
            Aup& aup = root.aup();
            // Held while the bank and name are read, so that both belong to the same preset.
            AupLock lock(aup, aup_level::kValues);
            postMidiLearnMessage(MidiMappingActionData::makeLoadPreset(aup.presetInfo().bank, aup.presetInfo().name));
        } else if (popup) {
            revertToStoredPreset();
        } else {
            runPresetsMenu(*this, clicked);
        }
    } else if (id == "btn_save") {
        (void)root.saveLivePreset(popup);
    } else if (id == "btn_edit") {
        showPresetManagerWindow(window_mode::kToggle);
    } else if (id == "btn_freeze") {
        if (popup) {
            if (FreezeFilter* freeze = root.freezeFilter()) {
                freeze->setEnabled(!freeze->isEnabled());
                // Read back from the filter after the change, so the button shows the state the
                // filter reports.
                clicked->setToggleState(freeze->isEnabled(), juce::dontSendNotification);
            }
        } else {
            showFreezeFilterWindow(window_mode::kToggle);
        }
    } else if (id == "btn_ab_copy") {
        if (command) postMidiLearn("ABCopy");
        else if (popup) storeStoredPresetAsB();
        else invoke(kCmdABCopy);
    } else if (id == "btn_ab_switch") {
        if (command) postMidiLearn("Compare");
        else if (popup) showPresetDifferences();
        else invoke(kCmdABSwitch);
    } else if (id == "btn_options") {
        showOptionsDialog(window_mode::kToggle, juce::String());
    } else if (id == "btn_help") {
        juce::PopupMenu menu;
        fillHelpMenu(*this, menu);
        // The weak reference lets the callback do nothing when the manager has been deleted by the
        // time an item is chosen.
        showMenu(menu, clicked, [alive = juce::WeakReference<SonavireUIManager>(&root)](int item) {
            if (SonavireUIManager* manager = alive.get()) performHelpMenuItem(*manager, item);
        });
    } else if (id == "btn_undo" || id == "btn_redo") {
        const bool undo = id == "btn_undo";
        if (command) postMidiLearn(undo ? "Undo" : "Redo");
        else invoke(undo ? kCmdUndo : kCmdRedo);
    }
    // No branch returns early, so this is also reached by clicks that only open a window or a
    // menu.
    root.undo().scheduleSnapshot(0);
}

void BigToolbar::showPresetDifferences() {
    PresetABCompare* ab = manager()->abCompare();
    if (ab == nullptr) return;
    // The text is made once, here: a balloon left open keeps the differences of the moment it was
    // opened.
    const juce::String text = presetDifferenceText(ab->differenceGroups());
    auto* balloon = new BalloonComponent;
    balloon->setContentComponent(new PresetDiffComponent(layOutDifferenceText(text)), 5);
    auto* holder = new FakeModalWindowHolder(BalloonComponent::findBalloonContainer(this), balloon, true, true, true);
    // The balloon points at A/B copy, the button of the difference.
    balloon->pointAtComponent(button("btn_ab_copy"));
    getComponentRegistry().setComponent("changes_list", holder);
}

void BigToolbar::revertToStoredPreset() {
    SonavireUIManager& root = *manager();
    Aup& aup = root.aup();
    {
        // One lock spans the look-up and both copies, so the record cannot change between finding
        // the preset and laying it over. The block ends before the notification, which therefore
        // runs after this lock is released.
        AupLock lock(aup, aup_level::kValues | aup_level::kPedals);
        const Preset* stored =
            root.processor().getPresetsManager().findPreset(aup.presetInfo().bank, aup.presetInfo().name, nullptr);
        // A preset still waiting for its instrument's defaults is treated like a missing one, and
        // the live values stay.
        if (stored != nullptr && !stored->values.defaultsPending) {
            // The same mask as in readStoredPreset, but laid over the live record itself instead
            // of a copy.
            ParamGroupMask mask;
            mask.setGroup(group::kAllButStatusFigures);
            mask.setGroup(kLeafControlNotes, false);
            mask.copyUserValues(stored->values, aup);
            mask.copyPresetInfo(stored->info, aup);
        }
    }
    // Sent even when no preset was copied; the values announced are then unchanged.
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

void BigToolbar::storeStoredPresetAsB() {
    if (PresetABCompare* ab = manager()->abCompare()) ab->storeLibraryVersion();
}

}  // namespace qndl
