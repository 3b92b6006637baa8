// SPDX-License-Identifier: GPL-3.0-or-later
// Curves the tests build instrument and user data from.
#pragma once

#include "params/records/interpolated_data.h"

namespace qndl::test {

// The constant curve v.
inline InterpolatedData constantCurve(float v) {
    InterpolatedData c;
    c.setConstant(v);
    return c;
}

// The straight line through (x0, y0) and (x1, y1).
inline InterpolatedData lineCurve(float x0, float x1, float y0, float y1) {
    InterpolatedData c;
    c.setLine(x0, x1, y0, y1);
    return c;
}

}  // namespace qndl::test
