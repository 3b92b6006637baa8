// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/param_popup/curve_grid.h"

#include "bas/notices.h"
#include "params/table/param_interpolators.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Maps curve values to pixels in two steps: the axis's interpolator turns a value into a unit
// position, and a linear step places that inside the grid area. The same mapping is then stored as
// one span per column and row, and the lookups search those spans instead of computing. The
// constructor checks the mapping but builds no spans, so setGridArea() has to run before any
// lookup or snap.
double unitOf(const Param01Interpolator* axis, double value) { return axis->valueToUnitChecked(value, true); }
double valueOf(const Param01Interpolator* axis, double unit) { return axis->unitToValueChecked(unit, true); }

// The spans are half open and neighbours share an edge, so a position on an edge belongs to the
// later pixel. With the area starting at 8 the first span is clamped to 8.5..9, so 8.2 finds
// nothing and gives -1.
int pixelAt(const std::vector<CurveGrid::PixelSpan>& spans, float p) {
    QNDL_ASSERT(!spans.empty());
    for (size_t i = 0; i < spans.size(); ++i)
        if (spans[i].startPixel <= p && p < spans[i].endPixel) return static_cast<int>(i);
    return -1;
}

// The first span holding the value: equal to its start, or strictly
// between its start and end in either order.
int spanHolding(const std::vector<CurveGrid::PixelSpan>& spans, float v) {
    QNDL_ASSERT(!spans.empty());
    for (size_t i = 0; i < spans.size(); ++i) {
        const CurveGrid::PixelSpan& s = spans[i];
        QNDL_ASSERT(s.startValue != s.endValue);
        if (v == s.startValue || (v > s.startValue && v < s.endValue) || (v < s.startValue && v > s.endValue))
            return static_cast<int>(i);
    }
    return -1;
}

// Falls back to an outer span. The product is positive when the value lies from the first centre
// in the direction the axis runs, which also works for rows, whose values fall downwards. On a
// vertical axis of -20..20, the value -20 is only the last row's end, which no span includes: -40
// times a negative height is positive, so the last row is chosen.
int spanOf(const std::vector<CurveGrid::PixelSpan>& spans, float v) {
    const int found = spanHolding(spans, v);
    if (found >= 0) return found;
    const CurveGrid::PixelSpan& first = spans.front();
    const double beyond = (static_cast<double>(v) - first.centreValue) * (first.endValue - first.startValue);
    return beyond > 0.0 ? static_cast<int>(spans.size()) - 1 : 0;
}

}  // namespace

CurveGrid::CurveGrid(const Param01Interpolator* xInterpolator, const Param01Interpolator* yInterpolator)
    : xInterpolator(xInterpolator), yInterpolator(yInterpolator) {
    QNDL_ASSERT(xInterpolator != nullptr && yInterpolator != nullptr);
    xMinValue = static_cast<float>(xInterpolator->minimum());
    xMaxValue = static_cast<float>(xInterpolator->maximum());
    yMinValue = static_cast<float>(yInterpolator->minimum());
    yMaxValue = static_cast<float>(yInterpolator->maximum());
    xUnitMin = static_cast<float>(unitOf(xInterpolator, xMinValue));
    xUnitMax = static_cast<float>(unitOf(xInterpolator, xMaxValue));
    yUnitMin = static_cast<float>(unitOf(yInterpolator, yMinValue));
    yUnitMax = static_cast<float>(unitOf(yInterpolator, yMaxValue));
    QNDL_ASSERT(std::isfinite(xUnitMin));
    // These checks run on the default area of 100 x 100 at the origin, so the centres of the outer
    // pixels are 0.5 and 99.5. They need the unit limits set above.
    QNDL_ASSERT(std::abs(valueToPixelX(pixelToValueX(50.0f)) - 50.0f) < 1e-4f);
    QNDL_ASSERT(std::abs(valueToPixelY(pixelToValueY(50.0f)) - 50.0f) < 1e-4f);
    QNDL_ASSERT(std::abs(valueToPixelX(xMinValue) - 0.5f) < 1e-4f);
    QNDL_ASSERT(std::abs(pixelToValueX(0.5f) - xMinValue) < 1e-4f);
    QNDL_ASSERT(std::abs(valueToPixelX(xMaxValue) - 99.5f) < 1e-4f);
    QNDL_ASSERT(std::abs(pixelToValueX(99.5f) - xMaxValue) < 0.01f);
}

void CurveGrid::setGridArea(const juce::Rectangle<int>& area) {
    gridArea = area;
    // The spans hold absolute positions, so they must be rebuilt even when the area only moves.
    updatePixelTables();
}

void CurveGrid::updatePixelTables() {
    // A negative size would become a huge count in the cast to size_t, so it is cut to an empty
    // table.
    xPixels.resize(static_cast<size_t>(std::max(0, gridArea.getWidth())));
    yPixels.resize(static_cast<size_t>(std::max(0, gridArea.getHeight())));
    // Each span: the values at its start edge, centre and end edge, and
    // those mapped back to pixels.
    const auto fill = [](std::vector<PixelSpan>& spans, int origin, auto toValue, auto toPixel) {
        for (size_t i = 0; i < spans.size(); ++i) {
            PixelSpan& s = spans[i];
            const float at = static_cast<float>(origin) + static_cast<float>(i);
            s.startValue = toValue(at);
            s.centreValue = toValue(at + 0.5f);
            s.endValue = toValue(at + 1.0f);
            // Mapping the clamped value back keeps the pixel and value edges of a span in
            // agreement; at the outer edges the result differs from the position it started from
            // by half a pixel.
            s.startPixel = toPixel(s.startValue);
            s.centrePixel = toPixel(s.centreValue);
            s.endPixel = toPixel(s.endValue);
        }
    };
    fill(
        xPixels, gridArea.getX(), [this](float p) { return pixelToValueX(p); },
        [this](float v) { return valueToPixelX(v); });
    fill(
        yPixels, gridArea.getY(), [this](float p) { return pixelToValueY(p); },
        [this](float v) { return valueToPixelY(v); });
}

float CurveGrid::valueToPixelX(float value) const {
    QNDL_ASSERT(xUnitMax > xUnitMin);
    const double u = (unitOf(xInterpolator, value) - xUnitMin) / (static_cast<double>(xUnitMax) - xUnitMin);
    return static_cast<float>(gridArea.getX() + (gridArea.getWidth() - 1) * u + 0.5);
}

float CurveGrid::valueToPixelY(float value) const {
    QNDL_ASSERT(yUnitMax > yUnitMin);
    const double u = (unitOf(yInterpolator, value) - yUnitMin) / (static_cast<double>(yUnitMax) - yUnitMin);
    // The 1 - u puts the maximum on top: with y = 8 and height 200, u = 1 gives 8.5 and u = 0
    // gives 207.5.
    return static_cast<float>(gridArea.getY() + (gridArea.getHeight() - 1) * (1.0 - u) + 0.5);
}

float CurveGrid::pixelToValueX(float pixel) const {
    QNDL_ASSERT(xUnitMax > xUnitMin);
    // A single column leaves width - 1 at zero, so the division is skipped and each position reads
    // as the axis minimum.
    if (gridArea.getWidth() < 2) return xMinValue;
    const double t = (static_cast<double>(pixel) - gridArea.getX() - 0.5) / (gridArea.getWidth() - 1);
    return static_cast<float>(valueOf(xInterpolator, xUnitMin + t * (static_cast<double>(xUnitMax) - xUnitMin)));
}

float CurveGrid::pixelToValueY(float pixel) const {
    QNDL_ASSERT(yUnitMax > yUnitMin);
    if (gridArea.getHeight() < 2) return yMinValue;
    // Inverse of valueToPixelY(): with y = 8 and height 200, pixel 8.5 gives t = 1 and pixel 207.5
    // gives t = 0.
    const double t = (gridArea.getY() - static_cast<double>(pixel) + 0.5) / (gridArea.getHeight() - 1) + 1.0;
    return static_cast<float>(valueOf(yInterpolator, yUnitMin + t * (static_cast<double>(yUnitMax) - yUnitMin)));
}

int CurveGrid::columnAtPixel(float x) const { return pixelAt(xPixels, x); }
int CurveGrid::rowAtPixel(float y) const { return pixelAt(yPixels, y); }
int CurveGrid::columnOfValue(float value) const { return spanOf(xPixels, value); }
int CurveGrid::rowOfValue(float value) const { return spanOf(yPixels, value); }
int CurveGrid::columnContainingValue(float value) const { return spanHolding(xPixels, value); }
int CurveGrid::rowContainingValue(float value) const { return spanHolding(yPixels, value); }
// The index needs no check for -1, because columnOfValue() falls back to an outer column and ends
// the process on an empty table.
float CurveGrid::snapX(float value) const { return xPixels[static_cast<size_t>(columnOfValue(value))].centreValue; }
float CurveGrid::snapY(float value) const { return yPixels[static_cast<size_t>(rowOfValue(value))].centreValue; }

}  // namespace qndl
