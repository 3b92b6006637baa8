// SPDX-License-Identifier: GPL-3.0-or-later
// The world of the window-message tests: JUCE's message loop, the poster
// and the link services of a UI manager, a root link over them and one
// panel link below it.
#pragma once

#include "editor/ui_link.h"
#include "editor/window_messages.h"
#include "tests/editor/editor_rig.h"
#include "tests/support/message_pump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl::test {

class ServicesRoot : public UILink {
public:
    ServicesRoot(UIParamHub& hub, UILinkServices* services) : UILink(hub, nullptr, services) {}
    void paramsChanged(const ParamGroupMask&) override {}
};

struct WindowMessageRig {
    WindowMessageRig() { services.windowMessages = &poster; }

    juce::ScopedJuceInitialiser_GUI juce;
    WindowMessagePoster poster;
    UILinkServices services;
    EditorRig rig;
    ServicesRoot root{rig.hub, &services};
    PanelLink panel{&root};
};

}  // namespace qndl::test
