// SPDX-License-Identifier: GPL-3.0-or-later
// A picture button that is also a drag control (XUIButtonAsSlider): press
// it and drag, and the further the mouse goes the larger the amount its
// listener hears (0.0025 a pixel beyond a 5-pixel dead zone, ten times
// finer with shift; a change of shift mid-drag restarts the measure from
// there). Drag mode 0 measures leftward, 1 upward (the default), 2 the
// distance. A press without a drag beyond 5 pixels is an ordinary click.
// XUIButtonAsSliderListener is the owner's side: the click and the drag.
// Threads: message
// Failure: setting a second listener is a broken invariant.
//     XUIButtonAsSlider smooth(section.findButton("smooth", false));
//     smooth.setListener(this); smooth.dragMode = XUIButtonAsSlider::kRadial;
#pragma once

#include "gui/xui_button.h"

namespace qndl {

class XUIButtonAsSlider;

class XUIButtonAsSliderListener : public juce::Button::Listener {
public:
    ~XUIButtonAsSliderListener() override = default;
    void buttonStateChanged(juce::Button*) override {}
    // A drag began (restartedForShift false) or the shift key changed
    // during it (true): the owner takes the values reached as its new base.
    virtual void dragStarted(XUIButtonAsSlider* slider, bool restartedForShift) = 0;
    virtual void dragged(XUIButtonAsSlider* slider, float amount) = 0;
};

class XUIButtonAsSlider : public XUIButton {
public:
    enum DragMode { kHorizontal = 0, kVertical = 1, kRadial = 2 };

    explicit XUIButtonAsSlider(const XUIElement& element);

    void setListener(XUIButtonAsSliderListener* listener);
    XUIButtonAsSliderListener* getListener() const { return listener_; }
    bool isDragging() const { return dragging_; }
    float getAmount() const { return amount_; }
    float getPreviousAmount() const { return previousAmount_; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    int dragMode = kVertical;

private:
    float amount_ = 0.0f;
    float previousAmount_ = 0.0f;
    bool dragging_ = false;
    int startX_ = 0, startY_ = 0;
    bool shiftAtStart_ = false;
    XUIButtonAsSliderListener* listener_ = nullptr;
};

}  // namespace qndl
