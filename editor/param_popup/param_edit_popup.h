// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter pop-up (ParamEditPopup) for one request, shown in a
// pseudo-modal holder over the anchor's balloon container. For now an
// empty stand-in of the "param_edit_popup" window's size that keeps its
// request; the parameter pop-up replaces it.
// Threads: message
//     auto* popup = new ParamEditPopup(&editorLink, request);
#pragma once

#include "editor/ui_link.h"
#include "editor/window_messages.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class ParamEditPopup : public juce::Component, public UILink {
public:
    ParamEditPopup(UILink* parent, const ParamEditPopupRequest& request);
    const ParamEditPopupRequest& request() const { return request_; }
    void paramsChanged(const ParamGroupMask&) override {}

private:
    ParamEditPopupRequest request_;
};

}  // namespace qndl
