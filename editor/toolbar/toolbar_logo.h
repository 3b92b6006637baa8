// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar's logo (LogoSection): the themed "logo" section of the
// toolbar's panel, a link under the toolbar. It shows the section's
// pictures in their first state and follows no parameter change.
//
// Threads: message
//
//     auto logo = std::make_unique<LogoSection>(&toolbar, panel.findSection("logo", false, false));
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_section.h"

namespace qndl {

class LogoSection : public XUISection, public UILink {
public:
    LogoSection(UILink* parent, const XUIElement& element);
    void paramsChanged(const ParamGroupMask&) override {}
};

}  // namespace qndl
