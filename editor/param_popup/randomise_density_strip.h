// SPDX-License-Identifier: GPL-3.0-or-later
// The randomisation density strip (AutoRandomizeParamEditComponent) that
// the parameter pop-up shows under a row while its Humanize is on: a bump
// of probability density over the parameter's axis, with three handles.
// The left and right handles set the lowest and highest values a key
// press can draw, the middle one is the value itself. Dragging stores the
// value and the range (ratios in the multiplicative mode, offsets in the
// additive one) and announces group 105 with the strip, so the handles
// snap to their stored, clamped places. Screen places are the curve grid's
// over the parameter's own axis and a 0..1 density axis, in the grid area
// (100, 4, w - 104, h - 8), at least 1 x 1. In the multiplicative mode a
// value of 0 keeps the stored ratios.
// Threads: message
// Failure: a parameter without a value, a range or an axis is a broken
// invariant of the pop-up and ends the process.
//     auto strip = std::make_unique<AutoRandomizeParamEditComponent>(popup, ParamRef(27));
#pragma once

#include "editor/param_popup/curve_grid.h"
#include "editor/ui_link.h"
#include "params/table/param_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace qndl {

class AutoRandomizeParamEditComponent : public juce::Component, public juce::TooltipClient,
                                        public CurveGrid,
                                        public UILink {
public:
    static constexpr int kLow = 0, kHigh = 1, kPeak = 2, kNone = 3;

    AutoRandomizeParamEditComponent(UILink* parent, const ParamRef& ref);
    ~AutoRandomizeParamEditComponent() override;

    void updateHandles();
    int handleAt(float x, float y) const;
    juce::Point<float> handle(int i) const { return handles_[static_cast<size_t>(i)]; }
    int hoveredHandle() const { return hoveredHandle_; }
    // The density at a pixel column, 0 outside the outer handles.
    double densityAt(float px) const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;
    void paramsChanged(const ParamGroupMask& groups) override;

private:
    void moveDragged(float x);
    void storeHandles();

    ParamRef ref_;
    std::array<juce::Point<float>, 3> handles_;
    int draggedHandle_ = kNone;
    int hoveredHandle_ = kNone;
    int lastMouseX_ = 0, lastMouseY_ = 0;
};

}  // namespace qndl
