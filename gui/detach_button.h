// SPDX-License-Identifier: GPL-3.0-or-later
// The strip along the top of a panel by which the user drags the panel out
// of the editor into a window of its own (DetachButton). It covers the
// whole panel but answers the mouse only in its top strip (12 pixels unless
// set) and only while the panel is attached; over it the hint "Drag to
// detach window" fades in over 20 animation ticks, with a white veil of at
// most 10 % at the end of the fade. A drag hands the panel to the window
// manager, which detaches it at the first event and moves its window after.
// A hidden 50 x 14 "detach" button sits at the top right.
// Hover level 0..1; pixels.
// Threads: message
//     auto* strip = new DetachButton(panel, &windowManager);
//     panel->addAndMakeVisible(strip);  // after the exit button, before the panels
//     strip->setStripHeight(20);        // note windows
#pragma once

#include "gui/animation_timer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class DetachableWindowManager;

class DetachButton : public juce::Component, public juce::Button::Listener, public AnimationTimer {
public:
    DetachButton(juce::Component* content, DetachableWindowManager* manager);
    ~DetachButton() override;

    void setStripHeight(int height) { stripHeight_ = height; }
    int getStripHeight() const { return stripHeight_; }
    float getHoverLevel() const { return hoverLevel_; }
    bool isContentDetached() const { return detached_; }
    juce::TextButton& getDetachTextButton() { return detachButton_; }

    void mouseMove(const juce::MouseEvent&) override {}
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent&) override {}
    void parentHierarchyChanged() override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button*) override {}
    void animationTick() override;

private:
    juce::Component* content_;          // not owned, as a rule the parent
    DetachableWindowManager* manager_;  // not owned
    juce::TextButton detachButton_{"detach"};
    float hoverLevel_ = 0.0f;
    bool hovered_ = false;
    int stripHeight_ = 12;
    bool detached_ = false;
};

}  // namespace qndl
