// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/param_popup/curve_editor.h"

#include "bas/notices.h"
#include "editor/param_popup/control_point_balloon.h"
#include "params/records/interpolated_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qndl {
namespace {

// Edits an InterpolatedData curve by mouse, wheel and Delete key and draws it over the grid. The
// input handlers convert between pixels and axis values through CurveGrid, change the curve in
// place and mark the paths dirty; the next paint rebuilds them. Points are remembered by id
// between events, since sorting and removal shift their indices. The handler hears of a drag once,
// at mouse up, but of a wheel step or a deletion at once. Drag steps are measured from lastMouseX
// and lastMouseY, which each mouse down and drag event updates.
constexpr float kHitRadiusSquared = 144.0f;  // 12 px
constexpr int kMaxDepth = 9;
constexpr int kFadeMs = 150;

// With Shift held, 10 pixels of mouse travel move the point or curve by 1 pixel.
float fineFactor(const juce::MouseEvent& e) { return e.mods.isShiftDown() ? 0.1f : 1.0f; }

// The curve at a key. A curve flagged with logarithmic keys keeps its keys
// in the axis's units here and runs straight between its points along their
// logarithm, as a logarithmic axis draws it (keys not above 0 count as
// 1 mHz, which keeps them in order).
float curveAt(const InterpolatedData& curve, float key) {
    if (!curve.logKeys || curve.keys.size() < 2) return curve.evaluate(key);
    const std::vector<float>& keys = curve.keys;
    // Written as a negation so that a NaN key also ends here and never reaches the search below.
    if (!(key > keys.front())) return curve.values.front();
    if (key >= keys.back()) return curve.values.back();
    // The two returns above leave a key strictly between the first and last, so hi is at least 1
    // and below the size, and lo is valid too.
    const size_t hi = static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), key) - keys.begin());
    const size_t lo = hi - 1;
    const auto ln = [](float k) { return std::log(std::max(k, 1e-3f)); };
    const float span = ln(keys[hi]) - ln(keys[lo]);
    // For keys 100 and 10000 with values 0 and 1, key 1000 gives t = 0.5 and the value 0.5, where
    // a straight run over the plain keys would give about 0.09. The span is 0 when both keys were
    // raised to 1e-3; the lower point's value then holds.
    const float t = span > 0.0f ? (ln(key) - ln(keys[lo])) / span : 0.0f;
    return curve.values[lo] + t * (curve.values[hi] - curve.values[lo]);
}

}  // namespace

juce::String CurveEditor::Handler::pointText(int index, float key, float value) {
    char text[96];
    // Six decimals each, such as "2 1000.000000 0.500000". A large float can take 39 digits before
    // the point, so snprintf's size limit matters: it cuts the text at 95 characters.
    std::snprintf(text, sizeof text, "%d %f %f", index, static_cast<double>(key), static_cast<double>(value));
    return text;
}

CurveEditor::CurveEditor(InterpolatedData* curve, const Param01Interpolator* xInterpolator,
                         const Param01Interpolator* yInterpolator)
    : CurveGrid(xInterpolator, yInterpolator), curve(curve) {
    QNDL_ASSERT(curve != nullptr);
    setBufferedToImage(true);
    // Needed for the Delete key to reach keyPressed.
    setWantsKeyboardFocus(true);
    setGridArea({0, 0, 100, 100});
}

CurveEditor::~CurveEditor() { pointBalloon.reset(); }

void CurveEditor::setColours(juce::Colour line, juce::Colour fill, juce::Colour columnHighlight,
                             juce::Colour rowHighlight, juce::Colour hoverPoint, juce::Colour point) {
    lineColour = line;
    fillColour = fill;
    columnHighlightColour = columnHighlight;
    rowHighlightColour = rowHighlight;
    hoverPointColour = hoverPoint;
    pointColour = point;
    // The point images have the fill and line colours drawn into them, so the next paint has to
    // draw them again.
    pointImagesValid = false;
    repaint();
}

void CurveEditor::resetInteraction() {
    // -1 stands for "none" in all four.
    hoveredPointId = draggedPointId = hoveredColumn = hoveredRow = -1;
    invalidatePaths();
}

// Returns whether the curve changed and does not tell the handler; callers follow up with
// changed().
bool CurveEditor::deletePoint(int id) {
    // id is a copy, so clearing hoveredPointId, which the callers pass in, does not disturb the
    // lookup below.
    if (hoveredPointId == id) hoveredPointId = -1;
    const int index = curve->indexOfId(id);
    if (id < 0 || index < 0) return false;
    // The last point leaves its value as a constant curve: a curve without
    // values cannot be evaluated.
    if (curve->pointCount() == 1)
        curve->setConstant(curve->valueAt(0));
    else
        curve->removePoint(index);
    invalidatePaths();
    return true;
}

// For any change of points or size. A bare repaint() is enough for hover changes, but would draw
// the old line and fill.
void CurveEditor::invalidatePaths() {
    pathsDirty = true;
    repaint();
}

void CurveEditor::changed() {
    if (handler != nullptr) handler->curveChanged();
}

int CurveEditor::findPointNear(float x, float y) const {
    if (x < 0.0f) return -1;
    int found = -1;
    float best = kHitRadiusSquared;
    for (int i = 0; i < static_cast<int>(curve->pointCount()); ++i) {
        const float dx = valueToPixelX(curve->keyAt(i)) - x;
        const float dy = valueToPixelY(curve->valueAt(i)) - y;
        const float d = dx * dx + dy * dy;
        // Compares squared distances, which saves the root: an offset of 9 and 7 pixels gives 130
        // and hits, 9 and 8 gives 145 and misses. best shrinks with each hit, so the nearest point
        // wins, and of points equally near the later one.
        if (d <= best) {
            found = i;
            best = d;
        }
    }
    return found;
}

void CurveEditor::updateHover(int x, int y) {
    hoveredColumn = columnAtPixel(static_cast<float>(x));
    hoveredRow = rowAtPixel(static_cast<float>(y));
    const int index = findPointNear(static_cast<float>(x), static_cast<float>(y));
    hoveredPointId = index >= 0 ? curve->idAt(index) : -1;
    repaint();
}

void CurveEditor::mouseMove(const juce::MouseEvent& e) { updateHover(e.x, e.y); }

void CurveEditor::mouseEnter(const juce::MouseEvent& e) { updateHover(e.x, e.y); }

void CurveEditor::mouseExit(const juce::MouseEvent&) {
    hoveredPointId = hoveredColumn = hoveredRow = -1;
    repaint();
    showPointBalloon(-1);
}

void CurveEditor::mouseDown(const juce::MouseEvent& e) {
    updateHover(e.x, e.y);
    wholeCurveMoved = false;
    const int near = findPointNear(static_cast<float>(e.x), static_cast<float>(e.y));
    // The order of the tests matters: modifiers come before buttons because a click with Ctrl,
    // Command or Alt has the left button down as well, and on macOS a Ctrl-click counts as a popup
    // click.
    if (e.mods.isCommandDown()) {
        if (near >= 0 && handler != nullptr) handler->pointAction(curve->idAt(near));
    } else if (e.mods.isPopupMenu()) {
        if (handler != nullptr) handler->showPopup(e);
    } else if (e.mods.isAltDown()) {
        // the whole curve moves in the drag
    } else if (e.mods.isLeftButtonDown()) {
        hoveredPointId = near >= 0 ? curve->idAt(near) : -1;
        if (near >= 0) {
            draggedPointId = hoveredPointId;
            // A plain click on an existing point is no edit; only dragPoint sets the flag, so
            // mouseUp stays silent if the mouse never moves.
            dragChangedCurve = false;
        } else if (const int k = columnAtPixel(static_cast<float>(e.x)); k >= 0) {
            // The new point takes its key from the centre of the clicked column and its value from
            // the curve as drawn, not from the height of the mouse, so it starts out on the line.
            const float key = columns()[static_cast<size_t>(k)].centreValue;
            const float value = curveAt(*curve, key);
            const int index = curve->insertPoint(key, value);
            draggedPointId = curve->idAt(index);
            // The insertion is already an edit, which mouseUp has to report even if no drag
            // follows.
            dragChangedCurve = true;
            curve->checkValid();
        }
        invalidatePaths();
        showPointBalloon(curve->indexOfId(draggedPointId));
    } else if (e.mods.isMiddleButtonDown()) {
        if (deletePoint(hoveredPointId)) changed();
    }
    // The starting position for the first step of a drag.
    lastMouseX = e.x;
    lastMouseY = e.y;
}

void CurveEditor::mouseDrag(const juce::MouseEvent& e) {
    // Alt is read anew for each event, so pressing it during a point drag moves the whole curve
    // for as long as it is held.
    if (e.mods.isAltDown())
        moveWholeCurve(e);
    else
        dragPoint(e);
    lastMouseX = e.x;
    lastMouseY = e.y;
}

void CurveEditor::dragPoint(const juce::MouseEvent& e) {
    const int i = curve->indexOfId(draggedPointId);
    // No point is held, or the mouse has not moved.
    if (i < 0 || (e.x == lastMouseX && e.y == lastMouseY)) return;
    const float f = fineFactor(e);
    const int last = static_cast<int>(curve->pointCount()) - 1;
    const float tx = valueToPixelX(curve->keyAt(i)) + static_cast<float>(e.x - lastMouseX) * f;
    const float ty = valueToPixelY(curve->valueAt(i)) + static_cast<float>(e.y - lastMouseY) * f;
    const std::vector<PixelSpan>& spans = columns();
    // The point has to keep at least one column away from each neighbour. With neighbours in
    // columns 2 and 6 it may move between the centres of columns 3 and 5; the first and last
    // points are bounded by the outer columns instead.
    float lo = spans.front().centrePixel, hi = spans.back().centrePixel;
    if (i > 0) {
        const size_t k = static_cast<size_t>(columnOfValue(curve->keyAt(i - 1))) + 1;
        lo = (k < spans.size() ? spans[k] : spans.back()).centrePixel;
    }
    if (i < last) {
        const int k = columnOfValue(curve->keyAt(i + 1));
        hi = spans[static_cast<size_t>(std::max(0, k - 1))].centrePixel;
    }
    // Neighbours in adjacent columns leave no free column: with 4 and 5, lo is the centre of 5 and
    // hi the centre of 4. std::clamp requires lo <= hi, so the point goes midway between them.
    const float x = lo > hi ? (lo + hi) / 2.0f : std::clamp(tx, lo, hi);
    float key = pixelToValueX(x);
    float value = pixelToValueY(ty);
    // A drag with Shift stays unsnapped until mouseUp snaps it.
    if (f == 1.0f) {
        key = snapX(key);
        value = snapY(value);
    }
    // Clamped after the snap, so the stored key and value lie between the outer centres whatever
    // the snap returned. min and max are needed because an axis may run either way; rows usually
    // have their larger value at the top, where the pixel is smaller.
    const float xLow = pixelToValueX(spans.front().centrePixel), xHigh = pixelToValueX(spans.back().centrePixel);
    key = std::clamp(key, std::min(xLow, xHigh), std::max(xLow, xHigh));
    const float yLow = pixelToValueY(rows().back().centrePixel), yHigh = pixelToValueY(rows().front().centrePixel);
    value = std::clamp(value, std::min(yLow, yHigh), std::max(yLow, yHigh));
    curve->keyAt(i) = key;
    curve->valueAt(i) = value;
    // Sorting may move the point to another index, so i is no longer used and the balloon looks
    // the index up again by id.
    curve->sortPoints();
    dragChangedCurve = true;
    hoveredPointId = draggedPointId;
    hoveredColumn = columnContainingValue(key);
    hoveredRow = rowContainingValue(value);
    invalidatePaths();
    showPointBalloon(curve->indexOfId(draggedPointId));
}

void CurveEditor::moveWholeCurve(const juce::MouseEvent& e) {
    const float f = fineFactor(e);
    float dx = static_cast<float>(e.x - lastMouseX) * f;
    float dy = static_cast<float>(e.y - lastMouseY) * f;
    const float top = rows().front().centrePixel, bottom = rows().back().centrePixel;
    const float left = columns().front().centrePixel, right = columns().back().centrePixel;
    // Shortens a step that would cross an edge: with the edge at 10, a point at 15 and a step of
    // -8, the step becomes -5. A step away from that edge is left alone.
    const auto cut = [](float p, float& d, float lowEdge, float highEdge) {
        if (p + d < lowEdge && d < 0.0f) d = lowEdge - p;
        if (p + d > highEdge && d > 0.0f) d = highEdge - p;
    };
    // A curve without points can only be a constant, which has no key to move, so only the
    // vertical step applies.
    if (curve->pointCount() == 0) {
        if (!curve->isConstant()) return;
        const float py = valueToPixelY(curve->getConstantValue());
        cut(py, dy, top, bottom);
        if (dy == 0.0f) return;
        curve->setConstant(pixelToValueY(py + dy));
        wholeCurveMoved = true;
        invalidatePaths();
        return;
    }
    const int n = static_cast<int>(curve->pointCount());
    // All points are measured before any is moved, and the same shortened step then applies to
    // them all; the curve stops as a whole when its first point meets an edge and keeps its shape.
    for (int i = 0; i < n; ++i) {
        cut(valueToPixelX(curve->keyAt(i)), dx, left, right);
        cut(valueToPixelY(curve->valueAt(i)), dy, top, bottom);
    }
    // Leaves wholeCurveMoved as it was, so a gesture that moved nothing is not reported.
    if (dx == 0.0f && dy == 0.0f) return;
    for (int i = 0; i < n; ++i) {
        // The step is added in pixels, not in axis units: on a logarithmic axis the keys 100 and
        // 1000 stay a factor of ten apart. Equal steps also keep the points in order, so no sort
        // follows.
        curve->keyAt(i) = pixelToValueX(valueToPixelX(curve->keyAt(i)) + dx);
        curve->valueAt(i) = pixelToValueY(valueToPixelY(curve->valueAt(i)) + dy);
    }
    wholeCurveMoved = true;
    invalidatePaths();
}

void CurveEditor::mouseUp(const juce::MouseEvent&) {
    const int i = curve->indexOfId(draggedPointId);
    // The drag ends with a snap, needed after fine drags, which skip it. Snapped keys can change
    // the order, hence the sort before the handler is told.
    if (i >= 0 && dragChangedCurve) {
        curve->keyAt(i) = snapX(curve->keyAt(i));
        curve->valueAt(i) = snapY(curve->valueAt(i));
        curve->sortPoints();
        invalidatePaths();
        changed();
    } else if (wholeCurveMoved) {
        // The moved curve is stored once, at the end of the gesture.
        changed();
    }
    wholeCurveMoved = false;
    dragChangedCurve = false;
    draggedPointId = -1;
    showPointBalloon(-1);
}

void CurveEditor::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
    const int i = findPointNear(static_cast<float>(e.x), static_cast<float>(e.y));
    if (i < 0 || wheel.deltaY == 0.0f) return;
    // A fixed step of 3 pixels, whatever the size of the wheel's delta. Only the value changes, so
    // the points need no sorting.
    const float target = valueToPixelY(curve->valueAt(i)) + (wheel.deltaY > 0.0f ? 3.0f : -3.0f);
    const float yLow = pixelToValueY(rows().back().centrePixel), yHigh = pixelToValueY(rows().front().centrePixel);
    curve->valueAt(i) = std::clamp(pixelToValueY(target), std::min(yLow, yHigh), std::max(yLow, yHigh));
    invalidatePaths();
    changed();
}

bool CurveEditor::keyPressed(const juce::KeyPress& key) {
    if (key.getKeyCode() != juce::KeyPress::deleteKey || key.getModifiers().isAnyModifierKeyDown()) return false;
    // Deletes the point under the mouse. The key counts as handled even when there is none.
    if (deletePoint(hoveredPointId)) changed();
    return true;
}

void CurveEditor::resized() {
    // At least 1 by 1, so that a component without a size does not give the grid an empty area.
    setGridArea({0, 0, std::max(1, getWidth()), std::max(1, getHeight())});
    invalidatePaths();
}

juce::Point<float> CurveEditor::pixelOf(float key) const {
    return {valueToPixelX(key), valueToPixelY(curveAt(*curve, key))};
}

void CurveEditor::rebuildPaths() {
    linePath.clear();
    fillPath.clear();
    const auto bottom = static_cast<float>(getHeight() - 1);
    float a = pixelToValueX(columns().front().centrePixel);
    const juce::Point<float> start = pixelOf(a);
    fillPath.startNewSubPath(start.x, bottom);
    fillPath.lineTo(start);
    linePath.startNewSubPath(start);
    const int n = static_cast<int>(curve->pointCount());
    const float end = pixelToValueX(columns().back().centrePixel);
    // n points make n + 1 segments, the last running to the centre of the last column; an empty
    // curve is a single segment. Each point ends a segment, so corners at the points are drawn
    // exactly.
    for (int t = 0; t <= n; ++t) {
        const float b = t < n ? curve->keyAt(t) : end;
        addCurveSegment(a, b, 1);
        a = b;
    }
    fillPath.lineTo(fillPath.getCurrentPosition().x, bottom);
    fillPath.lineTo(0.0f, bottom);
    fillPath.closeSubPath();
    pathsDirty = false;
}

void CurveEditor::addCurveSegment(float a, float b, int depth) {
    // Halves the key range, not the pixels: between 100 and 10000 the middle is 5050, which a
    // logarithmic axis puts at about 85 percent of the width.
    const float m = (a + b) / 2.0f;
    const juce::Point<float> pa = pixelOf(a), pb = pixelOf(b), pm = pixelOf(m);
    juce::Point<float> nearest;
    const float off = juce::Line<float>(pa, pb).getDistanceFromPoint(pm, nearest);
    // Splits while the curve's middle lies a quarter pixel or more off the straight line, the
    // piece is wider than a pixel and the depth limit allows it. Straight pieces thus cost one
    // line each.
    if (off >= 0.25f && pb.x - pa.x > 1.0f && depth < kMaxDepth) {
        // The top level's halves start at depth 2: at most 256 lines a segment.
        const int next = depth == 1 ? 2 : depth + 1;
        addCurveSegment(a, m, next);
        addCurveSegment(m, b, next);
        return;
    }
    // Only the end is added, as the path already stands at the start. That is why the left half
    // has to be drawn before the right one.
    linePath.lineTo(pb);
    fillPath.lineTo(pb);
}

void CurveEditor::drawPointImages() {
    for (auto [image, fill] : {std::pair{&pointImage, pointColour}, std::pair{&hoverPointImage, hoverPointColour}}) {
        // Wipes the previous dot, which would otherwise show through after a colour change.
        image->clear(image->getBounds());
        juce::Graphics g(*image);
        // Inset by a pixel on each side so that the outline is not cut off at the image's edge.
        const juce::Rectangle<float> dot(1.0f, 1.0f, static_cast<float>(image->getWidth() - 2),
                                         static_cast<float>(image->getHeight() - 2));
        g.setColour(fill);
        g.fillEllipse(dot);
        g.setColour(lineColour);
        g.drawEllipse(dot, 1.0f);
    }
    pointImagesValid = true;
}

void CurveEditor::paint(juce::Graphics& g) {
    if (getWidth() == 0 || getHeight() == 0) return;
    if (!pointImagesValid) drawPointImages();
    if (pathsDirty) rebuildPaths();
    const juce::Rectangle<int> grid = getGridArea();
    // The upper bound is tested too, since the hovered index can date from before the grid was
    // laid out again.
    if (!columnHighlightColour.isTransparent() && hoveredColumn >= 0 &&
        hoveredColumn < static_cast<int>(columns().size())) {
        const PixelSpan& s = columns()[static_cast<size_t>(hoveredColumn)];
        g.setColour(columnHighlightColour);
        g.fillRect(juce::Rectangle<float>(s.startPixel, static_cast<float>(grid.getY()),
                                          std::max(1.0f, s.endPixel - s.startPixel),
                                          static_cast<float>(grid.getHeight())));
    }
    if (!rowHighlightColour.isTransparent() && hoveredRow >= 0 && hoveredRow < static_cast<int>(rows().size())) {
        const PixelSpan& s = rows()[static_cast<size_t>(hoveredRow)];
        g.setColour(rowHighlightColour);
        g.fillRect(juce::Rectangle<float>(static_cast<float>(grid.getX()), s.startPixel,
                                          static_cast<float>(grid.getWidth()),
                                          std::max(1.0f, s.endPixel - s.startPixel)));
    }
    {
        // The clip applies to the paths only and ends with this block, before the point images are
        // drawn.
        const juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(grid);
        g.setColour(fillColour);
        g.fillPath(fillPath);
        g.setColour(lineColour);
        g.strokePath(linePath, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    // JUCE draws images with the current opacity, which a translucent highlight colour may have
    // lowered.
    g.setOpacity(1.0f);
    for (int i = 0; i < static_cast<int>(curve->pointCount()); ++i) {
        const juce::Image& image = curve->idAt(i) == hoveredPointId ? hoverPointImage : pointImage;
        const auto x = static_cast<int>(valueToPixelX(curve->keyAt(i)) - static_cast<float>(image.getWidth() / 2));
        const auto y = static_cast<int>(valueToPixelY(curve->valueAt(i)) - static_cast<float>(image.getHeight() / 2));
        g.drawImageAt(image, x, y);
    }
}

void CurveEditor::showPointBalloon(int index) {
    // The text comes from the handler, so without one there is no balloon.
    if (handler == nullptr) {
        pointBalloon.reset();
        return;
    }
    // Callers pass -1 to hide the balloon; an index out of range does the same.
    if (index < 0 || index >= static_cast<int>(curve->pointCount())) {
        if (pointBalloon != nullptr) {
            if (pointBalloon->isShowing())
                juce::Desktop::getInstance().getAnimator().fadeOut(pointBalloon.get(), kFadeMs);
            pointBalloon.reset();
        }
        return;
    }
    if (pointBalloon == nullptr) {
        pointBalloon = std::make_unique<ControlPointBalloon>();
        BalloonComponent::addToBalloonContainer(pointBalloon.get(), this);
    }
    const float key = curve->keyAt(index), value = curve->valueAt(index);
    juce::Point<int> at(static_cast<int>(valueToPixelX(key)), static_cast<int>(valueToPixelY(value)));
    // The balloon lives in its container, so the position is converted from this component's
    // coordinates to the parent's.
    if (juce::Component* parent = pointBalloon->getParentComponent()) at = parent->getLocalPoint(this, at);
    const int w = hoverPointImage.getWidth(), h = hoverPointImage.getHeight();
    juce::Label& label = *pointBalloon->label;
    label.setText(handler->pointText(index, key, value), juce::dontSendNotification);
    // The label takes the size of its text plus a margin before the balloon is placed.
    label.setSize(label.getFont().getStringWidth(label.getText()) + 10, static_cast<int>(label.getFont().getHeight()) + 4);
    // The target is the area the dot covers, not its centre: a 12 by 12 dot at (100, 50) gives an
    // area starting at (94, 44).
    pointBalloon->pointAtArea({at.x - w / 2, at.y - h / 2, w, h});
    pointBalloon->setVisible(true);
}

}  // namespace qndl
