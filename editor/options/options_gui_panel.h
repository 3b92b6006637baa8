// SPDX-License-Identifier: GPL-3.0-or-later
// The "User Interface" block of the "General" page (GuiSubPanel): the
// tooltip switch (the preference "Tooltips" and the shared tooltip window,
// switched at once for every window of the editor) and the button that
// opens the keyboard-shortcut editor. It keeps no state: a new block shows
// the state in force.
// Threads: message
//     GuiSubPanel block(&dialogLink, pageElement.findSection("gui_sub_panel", false, false));
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class GuiSubPanel : public XUISection, public UILink, public juce::Button::Listener {
public:
    GuiSubPanel(UILink* parent, const XUIElement& element);
    ~GuiSubPanel() override;

    void paramsChanged(const ParamGroupMask&) override {}
    void buttonClicked(juce::Button* button) override;

    juce::ToggleButton& tooltipsToggle() { return *tooltipsToggle_; }
    XUIButton& keyMapButton() { return *keyMapButton_; }

private:
    std::unique_ptr<juce::ToggleButton> tooltipsToggle_;
    std::unique_ptr<XUIButton> keyMapButton_;
};

}  // namespace qndl
