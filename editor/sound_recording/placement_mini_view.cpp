// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/placement_mini_view.h"

#include "bas/notices.h"
#include "editor/sound_recording/placement_pictures.h"

#include <cmath>

namespace qndl {

// Steers the large views' scroll position from a small map of the whole area. Presses and drags
// here, and scrollBy calls, set a target for the top view's origin, clamp it to the area and
// restart the speed. timerCallback then moves the origin step by step, copies x and scale to the
// front view and redraws the outline. fitToModel takes its scale from the width, so the bounds
// must be set before it.
SR2DMiniView::SR2DMiniView(SR2DPositions* positions, GraphicalStuff* graphics) : SR2DView(positions, graphics, 0, true) {}

SR2DMiniView::~SR2DMiniView() { stopTimer(); }

// The last pixel, not the width, stands for the far edge: 101 px over 5 m gives 20 px/m, and an
// area 3 m high then needs 61 px.
void SR2DMiniView::fitToModel() {
    const float m = margin;
    const float extX = positions->maxCorner[0] - positions->minCorner[0] + 2.0f * m;
    const float extY = positions->maxCorner[1] - positions->minCorner[1] + 2.0f * m;
    QNDL_ASSERT(std::round(static_cast<double>(getWidth() - 1) * extY / extX) == getHeight() - 1);
    QNDL_ASSERT(positions->minCorner[0] - m < positions->maxCorner[0] + m);
    QNDL_ASSERT(getWidth() != 0);
    originX = positions->minCorner[0] - m;
    originY = positions->minCorner[1] - m;
    scale = static_cast<float>(getWidth() - 1) / extX;
    positionsChanged();
}

// Limits the origin so that the top view's far edge stays inside too: in an area from -2 to 4 with
// a view 3 m wide, a target of 2 becomes 1.
void SR2DMiniView::clampTarget(float& tx, float& ty) const {
    if (topView == nullptr) return;
    const float s = topView->scale;
    const float w = static_cast<float>(topView->getWidth()) / s;
    const float h = static_cast<float>(topView->getHeight()) / s;
    const float lowX = positions->minCorner[0] - margin, highX = positions->maxCorner[0] + margin;
    const float lowY = positions->minCorner[1] - margin, highY = positions->maxCorner[1] + margin;
    if (tx < lowX)
        tx = lowX;
    else if (tx + w > highX)
        tx = highX - w;
    if (ty < lowY)
        ty = lowY;
    else if (ty + h > highY)
        ty = highY - h;
}

void SR2DMiniView::restartSpeed() {
    speedFactor = 0.9f;
    const float dx = targetX - topView->originX, dy = targetY - topView->originY;
    speed = 0.2f * std::sqrt(dx * dx + dy * dy);
}

// Takes half the top view's size in metres, so the target origin centres that view on the pressed
// point. Later drags reuse these halves.
void SR2DMiniView::pressTarget(int x, int y) {
    if (topView == nullptr) return;
    std::vector<float> p(3, 0.0f);
    pixelToWorld(p, {static_cast<float>(x), static_cast<float>(y)});
    const float s = topView->scale;
    grabHalfWidth = static_cast<float>(topView->getWidth() / 2) / s;
    grabHalfHeight = static_cast<float>(topView->getHeight() / 2) * (1.0f / s);
    dragTarget(x, y);
}

void SR2DMiniView::dragTarget(int x, int y) {
    if (topView == nullptr) return;
    std::vector<float> p(3, 0.0f);
    pixelToWorld(p, {static_cast<float>(x), static_cast<float>(y)});
    targetX = p[0] - grabHalfWidth;
    targetY = p[1] - grabHalfHeight;
    clampTarget(targetX, targetY);
    restartSpeed();
}

void SR2DMiniView::mouseDown(const juce::MouseEvent& e) { pressTarget(e.x, e.y); }
void SR2DMiniView::mouseDrag(const juce::MouseEvent& e) { dragTarget(e.x, e.y); }

// Adds to the target, not to the present origin, so drag steps that arrive during a glide add up
// in full.
void SR2DMiniView::scrollBy(float dx, float dy) {
    if (topView == nullptr) return;
    targetX += dx;
    targetY += dy;
    clampTarget(targetX, targetY);
    restartSpeed();
}

// From 1 m away the steps are 0.2, 0.18, 0.162 and so on, and the seventh lands on the target.
// Once within 1e-5 of it on both axes, a tick changes and repaints nothing.
void SR2DMiniView::timerCallback() {
    if (topView == nullptr) return;
    const float dx = targetX - topView->originX, dy = targetY - topView->originY;
    if (std::fabs(dx) <= 1e-5f && std::fabs(dy) <= 1e-5f) return;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (speed < 0.01f * d) speed = 0.01f * d;
    const float step = std::min(speed, d);
    speed *= speedFactor;
    if (speed < 0.02f) speed = 0.02f;
    // The last step lands on the target itself, not a rounding off it.
    float nx = step >= d ? targetX : topView->originX + dx / d * step;
    float ny = step >= d ? targetY : topView->originY + dy / d * step;
    clampTarget(nx, ny);
    topView->originX = nx;
    topView->originY = ny;
    topView->positionsChanged();
    if (frontView != nullptr) {
        frontView->originX = nx;
        // At 50 px/m an offset of 47 px gives an origin of -0.94 m.
        frontView->originY = -static_cast<float>(frontViewOffset) / topView->scale;
        frontView->scale = topView->scale;
        frontView->positionsChanged();
    }
    repaint();
}

void SR2DMiniView::paint(juce::Graphics& g) {
    SR2DView::paint(g);
    if (topView == nullptr) return;
    const float s = topView->scale;
    const float w = static_cast<float>(topView->getWidth()) / s;
    const float h = static_cast<float>(topView->getHeight()) / s;
    // World y grows upwards and pixel y downwards, so the outline's top left corner is the origin
    // plus the height.
    const juce::Point<float> a = worldToPixel({topView->originX, topView->originY + h, 0.0f});
    const juce::Point<float> b = worldToPixel({topView->originX + w, topView->originY, 0.0f});
    g.setColour(graphics->miniviewOutlineColour);
    g.drawRect(juce::roundToInt(a.x), juce::roundToInt(a.y), juce::roundToInt(b.x - a.x), juce::roundToInt(b.y - a.y), 1);
}

juce::String SR2DMiniView::getTooltip() { return "Overview: click or drag to scroll the placement views"; }

}  // namespace qndl
