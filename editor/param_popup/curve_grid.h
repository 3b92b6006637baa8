// SPDX-License-Identifier: GPL-3.0-or-later
// The axis model of the curve views (CurveGrid): maps the values of a
// two-axis curve to fractional pixel positions inside a plotting rectangle
// (the grid area) and back, linearly on each axis's 0..1 scale, so a
// logarithmic axis spreads evenly over the pixels. It keeps one span per
// pixel column and per pixel row (the values at the pixel's start edge,
// centre and end edge, and those mapped back to pixels), finds the column
// or row holding a pixel or a value, and snaps values to their pixel's
// centre. Column i's centre is x + i + 0.5: the first column's centre shows
// the axis minimum, the last one's the maximum; the top row shows the
// vertical maximum. Values are clamped to the axis range, so the outer
// half of the first and last pixel belongs to no span. It draws nothing.
// Threads: message
// Failure: broken axes (a non-finite or empty unit range, a failed
// self-check at construction), a lookup on an empty table or a pixel span
// of no width during a value lookup end the process; none can happen with
// the parameter table's scales and a grid area of at least 1 x 1.
//     CurveGrid grid(frequencyScale, gainScale);
//     grid.setGridArea({8, 8, 600, 200});
//     float x = grid.valueToPixelX(1000.0f); int column = grid.columnAtPixel(x);
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace qndl {

class Param01Interpolator;

class CurveGrid {
public:
    struct PixelSpan {
        float startValue = 0.0f, centreValue = 0.0f, endValue = 0.0f;
        float startPixel = 0.0f, centrePixel = 0.0f, endPixel = 0.0f;
    };

    CurveGrid(const Param01Interpolator* xInterpolator, const Param01Interpolator* yInterpolator);

    void setGridArea(const juce::Rectangle<int>& area);
    const juce::Rectangle<int>& getGridArea() const { return gridArea; }
    void updatePixelTables();

    float valueToPixelX(float value) const;
    float valueToPixelY(float value) const;
    float pixelToValueX(float pixel) const;
    float pixelToValueY(float pixel) const;

    // -1 when no span holds the position.
    int columnAtPixel(float x) const;
    int rowAtPixel(float y) const;
    // The first or last span when none holds the value.
    int columnOfValue(float value) const;
    int rowOfValue(float value) const;
    // -1 when none holds the value.
    int columnContainingValue(float value) const;
    int rowContainingValue(float value) const;
    float snapX(float value) const;
    float snapY(float value) const;

    const std::vector<PixelSpan>& columns() const { return xPixels; }
    const std::vector<PixelSpan>& rows() const { return yPixels; }

protected:
    const Param01Interpolator* xInterpolator;
    const Param01Interpolator* yInterpolator;

private:
    std::vector<PixelSpan> xPixels;
    std::vector<PixelSpan> yPixels;
    float xMinValue, yMinValue, xMaxValue, yMaxValue;
    float xUnitMin, yUnitMin, xUnitMax, yUnitMax;
    juce::Rectangle<int> gridArea{0, 0, 100, 100};
};

}  // namespace qndl
