// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/param_popup/randomise_density_strip.h"

#include "bas/notices.h"
#include "editor/param_hub.h"
#include "params/records/auto_randomize_range.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "params/table/param_interpolators.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qndl {
namespace {

// Turns a parameter's stored value and range into three handle points, draws the density bump
// between them, and turns dragged points back into a stored value and range. The handle array is
// the shared state: updateHandles fills it from the record, moveDragged shifts x places in it, and
// storeHandles reads all three back. A drag runs moveDragged, then storeHandles, whose
// announcement leads through paramsChanged to updateHandles again. Painting takes its curve from
// the handles, not from the record.
constexpr float kHoverReach = 8.0f;
const juce::Colour kShade = juce::Colours::black.withAlpha(0.4f);

// The density axis every strip shares.
const Param01Interpolator* unitAxis() {
    // Built on the first call and kept until the process ends, so the bare pointer given to each
    // strip's grid stays valid.
    static const std::unique_ptr<Param01Interpolator> axis = ParamPowInterpolator::createLinear(0.0, 1.0);
    return axis.get();
}

// Runs while the base class is being constructed, so a parameter without an axis is stopped before
// the grid can use it.
const Param01Interpolator* valueAxis(const ParamRef& ref) {
    const ParamDescriptor* descriptor = ref.getDescriptor();
    QNDL_ASSERT(descriptor != nullptr && descriptor->first != nullptr);
    return descriptor->first;
}

}  // namespace

AutoRandomizeParamEditComponent::AutoRandomizeParamEditComponent(UILink* parent, const ParamRef& ref)
    : CurveGrid(valueAxis(ref), unitAxis()), UILink(parent), ref_(ref) {
    // A 1 x 1 area gives updateHandles something to map through until resized sets the real one.
    setGridArea({100, 4, 1, 1});
    updateHandles();
}

AutoRandomizeParamEditComponent::~AutoRandomizeParamEditComponent() = default;

// Places the outer handles at density 0 and the peak at density 1. Multiplicative: value 200 with
// ratios 0.5 and 1.5 gives ends 100 and 300. Additive: value 10 with offsets -2 and 3 gives ends 8
// and 13.
void AutoRandomizeParamEditComponent::updateHandles() {
    float v = 0.0f;
    AutoRandomizeRange range;
    const bool read = ParamRef::getFloat(ref_, hub()->aup(), &v) &&
                      ParamRef::getAutoRandomizeRange(ref_, hub()->aup(), &range);
    QNDL_ASSERT(read && (range.mode == 0 || range.mode == 1));
    const bool ratio = range.mode == AutoRandomizeRange::kMultiplicative;
    const double lo = ratio ? v * range.low : v + range.low;
    const double hi = ratio ? v * range.high : v + range.high;
    // Limiting both ends by the value keeps it between them even when the stored range lies to one
    // side: value 200 with a low ratio of 1.1 gives 220, so the low handle goes to 200.
    handles_[kLow] = {valueToPixelX(static_cast<float>(std::min<double>(lo, v))), valueToPixelY(0.0f)};
    handles_[kHigh] = {valueToPixelX(static_cast<float>(std::max<double>(v, hi))), valueToPixelY(0.0f)};
    handles_[kPeak] = {valueToPixelX(v), valueToPixelY(1.0f)};
    repaint();
}

// Chooses the nearest handle by distance in both directions, the lower index winning a tie, then
// tests its reach horizontally only, so a handle can be taken at any height. With low at (100,
// 40), peak at (104, 10) and the pointer at (101, 12), the peak wins and is 3 pixels off, within
// the reach of 8.
int AutoRandomizeParamEditComponent::handleAt(float x, float y) const {
    int best = kNone;
    float bestDistance = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = handles_[static_cast<size_t>(i)].getDistanceFrom({x, y});
        if (best == kNone || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return std::abs(handles_[static_cast<size_t>(best)].x - x) <= kHoverReach ? best : kNone;
}

// Each side of the peak has its own width: r runs from 0 at the peak to 1 at the outer handle.
// With handles at 100, 140 and 160, both 120 and 150 give r = 0.5 and a density of about 0.47.
double AutoRandomizeParamEditComponent::densityAt(float px) const {
    const float low = handles_[kLow].x, high = handles_[kHigh].x, peak = handles_[kPeak].x;
    // The negated test also sends a NaN column to 0. Past this line and the next, the column lies
    // strictly between the peak and one outer handle, so neither divisor below can be 0.
    if (!(px > low + 0.001f) || px > high - 0.001f) return 0.0;
    if (std::abs(px - peak) < 0.001f) return 1.0;
    const double r = px > peak ? (px - peak) / (high - peak) : (px - peak) / (low - peak);
    return std::exp(-3.0 * r * r);
}

void AutoRandomizeParamEditComponent::mouseMove(const juce::MouseEvent& e) {
    hoveredHandle_ = handleAt(e.position.x, e.position.y);
    lastMouseX_ = e.x;
    lastMouseY_ = e.y;
    repaint();
}

void AutoRandomizeParamEditComponent::mouseEnter(const juce::MouseEvent& e) { mouseMove(e); }

void AutoRandomizeParamEditComponent::mouseExit(const juce::MouseEvent&) {
    hoveredHandle_ = kNone;
    repaint();
}

void AutoRandomizeParamEditComponent::mouseDown(const juce::MouseEvent& e) {
    if (draggedHandle_ == kNone) {
        // The hover is set as well, so the value readout stays with the handle during the drag. A
        // second press while one is held does not change handles.
        hoveredHandle_ = draggedHandle_ = handleAt(e.position.x, e.position.y);
        repaint();
    }
    lastMouseX_ = e.x;
    lastMouseY_ = e.y;
}

void AutoRandomizeParamEditComponent::mouseDrag(const juce::MouseEvent& e) {
    if (draggedHandle_ != kNone) {
        moveDragged(e.position.x);
        storeHandles();
    }
    lastMouseX_ = e.x;
    lastMouseY_ = e.y;
    repaint();
}

void AutoRandomizeParamEditComponent::mouseUp(const juce::MouseEvent& e) {
    if (draggedHandle_ != kNone) {
        moveDragged(e.position.x);
        storeHandles();
        // Cleared last, because moveDragged picks the handle to move by this field and the release
        // position still has to be applied.
        draggedHandle_ = kNone;
    }
    lastMouseX_ = e.x;
    lastMouseY_ = e.y;
}

// Keeps the order low, peak, high. With handles at 100, 140 and 160, dragging low to 150 stops it
// at 140, and dragging the peak to 90 stops it at 100.
void AutoRandomizeParamEditComponent::moveDragged(float x) {
    auto& h = handles_;
    if (draggedHandle_ == kLow) h[kLow].x = std::min(x, h[kPeak].x);
    if (draggedHandle_ == kHigh) h[kHigh].x = std::max(x, h[kPeak].x);
    if (draggedHandle_ == kPeak) h[kPeak].x = std::min(std::max(x, h[kLow].x), h[kHigh].x);
    repaint();
}

// The range is stored relative to the value, so all three handles are converted whichever one
// moved. With ends at 100 and 300, dragging the peak from 200 to 250 stores ratios 0.4 and 1.2,
// which leaves the ends in place.
void AutoRandomizeParamEditComponent::storeHandles() {
    const double lo = pixelToValueX(handles_[kLow].x);
    const double hi = pixelToValueX(handles_[kHigh].x);
    const double vp = pixelToValueX(handles_[kPeak].x);
    if (!ParamRef::setFloat(ref_, hub()->aup(), static_cast<float>(vp))) return;
    AutoRandomizeRange range;
    // Reading the stored range first carries its mode over into the write below.
    const bool read = ParamRef::getAutoRandomizeRange(ref_, hub()->aup(), &range);
    const ParamDescriptor* descriptor = ref_.getDescriptor();
    QNDL_ASSERT(read && (range.mode == 0 || range.mode == 1) && range.mode == descriptor->relative);
    if (range.mode == AutoRandomizeRange::kMultiplicative) {
        if (vp != 0.0) {  // a value of 0 keeps the stored ratios
            range.low = static_cast<float>(lo / vp);
            range.high = static_cast<float>(hi / vp);
        }
    } else {
        range.low = static_cast<float>(lo - vp);
        range.high = static_cast<float>(hi - vp);
    }
    if (!ParamRef::setAutoRandomizeRange(ref_, hub()->aup(), range)) return;
    // Sent after both writes, so that listeners find the new value together with its new range.
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

void AutoRandomizeParamEditComponent::paint(juce::Graphics& g) {
    const juce::Rectangle<int> grid = getGridArea();
    const juce::Rectangle<float> area = grid.toFloat();
    g.setColour(kShade);
    g.drawRect(grid, 1);
    const juce::Rectangle<float> frame(area.getX() - 1.5f, area.getY() - 0.5f, area.getWidth() + 3.0f,
                                       area.getHeight());
    g.setColour(juce::Colours::white);
    g.fillRoundedRectangle(frame, 4.0f);
    g.setColour(kShade);
    g.drawRoundedRectangle(frame, 4.0f, 1.0f);

    const float low = handles_[kLow].x, high = handles_[kHigh].x;
    juce::Path curve;
    curve.startNewSubPath(low, valueToPixelY(0.0f));
    // Starts on the whole pixel at or left of the low handle: for 100.6 the first column is 100,
    // where the density is still 0.
    for (auto px = static_cast<float>(static_cast<int>(low)); px <= high; px += 1.0f)
        curve.lineTo(px, valueToPixelY(static_cast<float>(densityAt(px))));
    // The fill closes a copy down to the baseline, so the stroke below follows the bump without
    // drawing its base.
    juce::Path fill(curve);
    fill.lineTo(high, valueToPixelY(0.0f));
    fill.lineTo(low, valueToPixelY(0.0f));
    g.setColour(juce::Colour(0x40000000u));
    g.fillPath(fill);
    g.setColour(juce::Colour(0xff808080u));
    g.strokePath(curve, juce::PathStrokeType(1.5f));

    if (hoveredHandle_ != kNone) {
        const float hx = handles_[static_cast<size_t>(hoveredHandle_)].x;
        // The text comes from the handle's pixel place, so it matches what is drawn.
        const juce::String text =
            juce::String::fromUTF8(ref_.valueToText(pixelToValueX(hx), false).c_str());
        g.setColour(kShade);
        g.drawVerticalLine(static_cast<int>(hx), area.getY() + 1.0f, area.getBottom() - 1.0f);
        g.setFont(juce::Font(11.0f));
        g.setColour(juce::Colours::black.withAlpha(draggedHandle_ != kNone ? 1.0f : 0.8f));
        // Puts the text left of the line near the right edge. With the edge at 300, a handle at
        // 270 gets a box from 228 to 268, while one at 260 has its box start at 263.
        const bool flip = hx + 35.0f >= area.getRight();
        const juce::Rectangle<float> box(flip ? hx - 42.0f : hx + 3.0f, area.getY() + 2.0f, 40.0f, 15.0f);
        g.drawText(text, box, flip ? juce::Justification::topRight : juce::Justification::topLeft, false);
    }

    g.setColour(juce::Colours::black.withAlpha(0.5f));
    for (const juce::Point<float>& h : handles_) g.fillEllipse(h.x - 4.0f, h.y - 4.0f, 8.0f, 8.0f);

    g.setColour(juce::Colours::black);
    g.setFont(juce::Font(11.0f));
    g.drawText("Prob. Density: ", juce::Rectangle<int>(4, grid.getY(), grid.getX() - 8, grid.getHeight()),
               juce::Justification::centredRight, false);
}

void AutoRandomizeParamEditComponent::resized() {
    // The left 100 pixels hold the caption. A 304 x 40 strip gets a 200 x 32 grid; a strip
    // narrower than 105 still gets one column. Handles are pixel places, so they must be computed
    // again afterwards.
    setGridArea({100, 4, std::max(1, getWidth() - 104), std::max(1, getHeight() - 8)});
    updateHandles();
}

juce::String AutoRandomizeParamEditComponent::getTooltip() {
    return "Probability density for the dynamically randomized parameter. A different value for this parameter "
           "will be generated each time a key is pressed. By adjusting the probability density curve, you can "
           "choose which values are more likely.";
}

// Refreshes on any group without testing the mask, and during a drag too, when the held handle
// moves to its stored place.
void AutoRandomizeParamEditComponent::paramsChanged(const ParamGroupMask&) { updateHandles(); }

}  // namespace qndl
