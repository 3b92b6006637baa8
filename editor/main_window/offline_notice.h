// SPDX-License-Identifier: GPL-3.0-or-later
// The notice over the main window while the host renders offline
// (`BounceInfoComponent`): a light veil, the engine seconds rendered since
// the last real-time tick in large outlined figures ("... 12 sec ...") and
// the line "offline rendering in progress". Every animation tick reads the
// engine status (level 3): real-time rendering hides it; otherwise it shows
// and its text follows the whole seconds (the outline is built once per
// change). A clock that goes backwards or jumps by a million seconds or
// more changes nothing for that tick.
//
// Threads: message
//
// Failures: none of its own (the section's lookups end the process as the
// layout's own messages say).
//
//     auto notice = std::make_unique<BounceInfoComponent>(&mainLink, main.findSection("bounce_info", false, false));
//     main.addChildComponent(*notice); notice->setAlwaysOnTop(true); notice->startAnimation();
#pragma once

#include "editor/ui_link.h"
#include "gui/animation_timer.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class BounceInfoComponent : public XUISection, public AnimationTimer, public UILink {
public:
    // The creator adds it hidden, keeps it on top and starts its animation.
    BounceInfoComponent(UILink* parent, const XUIElement& section);
    ~BounceInfoComponent() override;

    void paint(juce::Graphics& g) override;
    // A new size lays the figures out again.
    void resized() override;
    void paramsChanged(const ParamGroupMask&) override {}
    void animationTick() override;

    // The elapsed-time text shown, empty before the first offline tick.
    const juce::String& getText() const { return text_; }

private:
    // The outline of the text, centred above the bottom line.
    void layOutText();

    double startTime_ = 0.0;
    juce::Font font_;
    juce::Path textPath_;
    juce::String text_;
};

}  // namespace qndl
