// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's toolbar (BigToolbar), built on the main section's
// "big_toolbar" panel: preset stepping, the presets button, save, the
// preset manager, A/B copy and switch, freeze, options, help, undo and
// redo, and the logo. Each button knows three clicks: plain, pop-up (the
// right button, or a press held over 500 ms) and command (ctrl: MIDI
// learn, where the button has one); a command click that is also a pop-up
// click is a command click. Every click ends with an undo snapshot at once
// (scheduleSnapshot(0)); the commands it invokes run after it, through
// the command manager's message.
//
// Threads: message
//
//     auto* toolbar = new BigToolbar(&mainLink, main.findSection("big_toolbar", false, false));
//     toolbar->setPresetManagerButtonState(true);
#pragma once

#include "bas/signals.h"
#include "editor/ui_link.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"

#include <memory>
#include <vector>

namespace qndl {

class LogoSection;
class PresetsMenuButton;

class BigToolbar : public XUISection, public juce::Button::Listener, public sigslot::HasSlots, public UILink {
public:
    BigToolbar(UILink* parent, const XUIElement& section);
    ~BigToolbar() override;
    void paramsChanged(const ParamGroupMask&) override {}

    void buttonClicked(juce::Button* button) override;
    // The click itself, with its modifier keys and how long the press was
    // held (buttonClicked passes the button's own).
    void handleClick(juce::Button* button, const juce::ModifierKeys& modifiers, int heldMilliseconds);

    // A/B copy on while the settings differ from B, A/B switch on while B
    // is shown; without notification.
    void refreshCompareButtons();
    // The A/B difference balloon, registered as "changes_list" (a second
    // replaces the first).
    void showPresetDifferences();
    // The toggle state of "btn_edit", without notification.
    void setPresetManagerButtonState(bool open);

    XUIButton* button(const char* id) const;
    XUIButton* editButton() const { return button("btn_edit"); }
    PresetsMenuButton* presetsButton() const;
    LogoSection* logo() const { return logo_.get(); }

private:
    void revertToStoredPreset();
    void storeStoredPresetAsB();
    void postMidiLearn(const char* action);
    void invoke(int commandId);

    std::vector<std::pair<juce::String, std::unique_ptr<XUIButton>>> buttons_;
    std::unique_ptr<LogoSection> logo_;
};

}  // namespace qndl
