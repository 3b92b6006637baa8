// SPDX-License-Identifier: GPL-3.0-or-later
// The curve grid's mappings and pixel tables on linear and logarithmic
// axes, its lookups at and beyond the axis ends, and a one-pixel area.
#include "editor/param_popup/curve_grid.h"
#include "params/table/param_interpolators.h"

#include <gtest/gtest.h>

#include <memory>

namespace qndl {
namespace {

// Checks the grid as a two-way mapping between axis values and pixel centres. An interpolator per
// axis gives the scale, setGridArea fills the column and row tables, and the lookups then work on
// that area. The axis ends lie on the first and last pixel centres, so n pixels span n - 1 steps.
// The grids take raw pointers to the fixture's interpolators, which outlive them.
class CurveGridTest : public ::testing::Test {
protected:
    std::unique_ptr<Param01Interpolator> unit = ParamPowInterpolator::createLinear(0.0, 1.0);
    std::unique_ptr<Param01Interpolator> hertz = ParamLogInterpolator::create(20.0, 20000.0);
};

TEST_F(CurveGridTest, LinearAxesOverAnOffsetArea) {
    CurveGrid grid(unit.get(), unit.get());
    grid.setGridArea({8, 8, 101, 51});
    ASSERT_EQ(grid.columns().size(), 101u);
    ASSERT_EQ(grid.rows().size(), 51u);
    struct Case {
        int column;
        float centrePixel, centreValue;
    };
    // Column i has its centre at 8 + i + 0.5, and 101 columns make 100 steps, so column 50 lies at
    // 58.5 and shows 50 / 100 = 0.5.
    for (const Case& c : {Case{0, 8.5f, 0.0f}, Case{50, 58.5f, 0.5f}, Case{100, 108.5f, 1.0f}}) {
        const CurveGrid::PixelSpan& s = grid.columns()[static_cast<size_t>(c.column)];
        EXPECT_NEAR(s.centrePixel, c.centrePixel, 1e-4f) << c.column;
        EXPECT_NEAR(s.centreValue, c.centreValue, 1e-6f) << c.column;
    }
    EXPECT_NEAR(grid.rows()[0].centreValue, 1.0f, 1e-6f);
    EXPECT_NEAR(grid.rows()[50].centreValue, 0.0f, 1e-6f);

    // Beyond the ends: clamped to the first centre and the axis minimum.
    EXPECT_NEAR(grid.valueToPixelX(-3.0f), 8.5f, 1e-4f);
    EXPECT_EQ(grid.pixelToValueX(2.0f), 0.0f);
    // 8.25 is inside the first pixel but left of its centre, where the lookup starts.
    EXPECT_EQ(grid.columnAtPixel(8.25f), -1);
    EXPECT_EQ(grid.columnAtPixel(8.5f), 0);
    // columnOfValue clamps to the last column, while columnContainingValue reports a value off the
    // axis as -1.
    EXPECT_EQ(grid.columnOfValue(1.5f), 100);
    EXPECT_EQ(grid.columnContainingValue(1.5f), -1);
    EXPECT_EQ(grid.columnOfValue(-0.5f), 0);
    // Rows count downwards and values upwards, so a value above the maximum lands in row 0.
    EXPECT_EQ(grid.rowOfValue(1.5f), 0);
    EXPECT_EQ(grid.rowOfValue(-0.5f), 50);
    EXPECT_NEAR(grid.snapX(0.503f), 0.5f, 1e-6f);
    EXPECT_EQ(grid.rowAtPixel(grid.valueToPixelY(0.5f)), 25);
}

TEST_F(CurveGridTest, OnePixelWideAreaAndLogAxis) {
    CurveGrid narrow(unit.get(), unit.get());
    narrow.setGridArea({10, 0, 1, 20});
    ASSERT_EQ(narrow.columns().size(), 1u);
    const CurveGrid::PixelSpan& only = narrow.columns()[0];
    // One column leaves no distance between first and last centre; its whole span collapses to the
    // axis minimum.
    EXPECT_EQ(only.startValue, 0.0f);
    EXPECT_EQ(only.centreValue, 0.0f);
    EXPECT_EQ(only.endValue, 0.0f);
    for (const float v : {0.0f, 0.3f, 1.0f}) EXPECT_NEAR(narrow.valueToPixelX(v), 10.5f, 1e-6f) << v;

    CurveGrid log(hertz.get(), unit.get());
    log.setGridArea({4, 0, 301, 10});
    // The geometric middle, sqrt(20 * 20000) = 632.46, lies half way along the 300 steps: 4 + 0.5
    // + 150.
    EXPECT_NEAR(log.valueToPixelX(632.46f), 4.0f + 150.5f, 1e-3f);
    EXPECT_NEAR(log.pixelToValueX(4.5f), 20.0f, 1e-3f);
    EXPECT_NEAR(log.pixelToValueX(304.5f), 20000.0f, 0.01f);
    EXPECT_EQ(log.columnOfValue(632.46f), 150);
}

}  // namespace
}  // namespace qndl
