// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter freeze window's content (FreezeFilterComponent), built on
// the layout's "freeze_filter" window. For now an empty stand-in of that
// window's size; the freeze panel replaces it.
// Threads: message
//     auto* panel = new FreezeFilterComponent(&editorLink, root.findSection("freeze_filter", true, false));
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_element.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class FreezeFilterComponent : public juce::Component, public UILink {
public:
    FreezeFilterComponent(UILink* parent, const XUIElement& section);
    void paramsChanged(const ParamGroupMask&) override {}
};

}  // namespace qndl
