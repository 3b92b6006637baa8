// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's toolbar (BigToolbar), built on the main section's
// "big_toolbar" panel. For now it shows the panel and its buttons, inert
// (no button does anything yet), and follows the preset manager window
// with the toggle state of "btn_edit"; the toolbar gives the buttons their
// work.
// Threads: message
//     auto* toolbar = new BigToolbar(&mainLink, main.findSection("big_toolbar", false, false));
//     toolbar->setPresetManagerButtonState(true);
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"

#include <memory>
#include <vector>

namespace qndl {

class BigToolbar : public XUISection, public UILink {
public:
    BigToolbar(UILink* parent, const XUIElement& section);
    ~BigToolbar() override;
    void paramsChanged(const ParamGroupMask&) override {}

    // The toggle state of "btn_edit", without notification.
    void setPresetManagerButtonState(bool open);
    XUIButton* editButton() const { return editButton_; }

private:
    std::vector<std::unique_ptr<juce::Component>> parts_;
    XUIButton* editButton_ = nullptr;
};

}  // namespace qndl
