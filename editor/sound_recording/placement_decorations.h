// SPDX-License-Identifier: GPL-3.0-or-later
// The frame laid over both large placement views
// (SR2DForegroundDecorations): the "foreground" picture of the section
// "decorations", drawn at the component's corner. It takes a click only
// where its picture is at least half opaque (alpha 128), so the views
// below get every click through the frame's open inside.
// Threads: message
// Failure: a missing section or foreground picture ends the process (the
// layout is linted); without a loaded picture it draws nothing and takes
// no click.
//
//     auto* decorations = new SR2DForegroundDecorations(panelSection);
//     panel.addAndMakeVisible(decorations);
#pragma once

#include "gui/theme_listener.h"
#include "gui/xui_element.h"
#include "gui/xui_image_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class SR2DForegroundDecorations : public juce::Component, public ThemeListener {
public:
    // placementSection: the placement panel's section, which holds "decorations".
    explicit SR2DForegroundDecorations(const XUIElement& placementSection);

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void themeChanged() override;

    XUIImageRef foreground;
};

}  // namespace qndl
