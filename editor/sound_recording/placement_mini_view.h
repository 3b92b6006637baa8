// SPDX-License-Identifier: GPL-3.0-or-later
// The overview of the whole placement area (SR2DMiniView): the model's
// limits plus a margin, the instrument scaled, microphones and head as
// dots, and the outline of what the top-down view shows. A click or drag
// here, and a background drag in either large view (`scrollBy`), sets the
// scroll target; a 20 ms timer moves both large views towards it, starting
// with a fifth of the distance and slowing by 0.9 a tick down to 0.02 m a
// tick, ending exactly on it. The front view follows the top-down view's
// x only: its z = 0 stays `frontViewOffset` px above its bottom row.
// Threads: message (JUCE's timer calls there; tests call timerCallback)
// Failure: a size whose aspect is not the area's (rounded) ends the process
// in fitToModel (the layout is linted).
//
//     SR2DMiniView mini(&positions, &graphics);
//     mini.topView = &top; mini.frontView = &front;
//     mini.fitToModel();
#pragma once

#include "editor/sound_recording/placement_view.h"
#include "editor/sound_recording/smooth_scroll_handler.h"

namespace qndl {

class SR2DMiniView : public SR2DView, public juce::Timer, public SmoothScrollHandler {
public:
    SR2DMiniView(SR2DPositions* positions, GraphicalStuff* graphics);
    ~SR2DMiniView() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent&) override {}
    void paint(juce::Graphics& g) override;
    void timerCallback() override;
    void scrollBy(float dx, float dy) override;
    juce::String getTooltip() override;

    void fitToModel();
    // The gestures (pixels of the mini view).
    void pressTarget(int x, int y);
    void dragTarget(int x, int y);

    SR2DView* topView = nullptr;
    SR2DView* frontView = nullptr;
    float margin = 0.5f;
    int frontViewOffset = 47;
    float grabHalfWidth = 0.0f;
    float grabHalfHeight = 0.0f;
    float targetX = 0.0f;
    float targetY = 0.0f;
    float speed = 0.0f;
    float speedFactor = 0.9f;

private:
    void clampTarget(float& tx, float& ty) const;
    void restartSpeed();
};

}  // namespace qndl
