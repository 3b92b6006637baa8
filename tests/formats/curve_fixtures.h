// SPDX-License-Identifier: GPL-3.0-or-later
// Curves that the record tests build as expected values and as content of
// their fixtures.
#pragma once

#include "params/records/interpolated_data.h"

#include <cstdint>
#include <vector>

namespace qndl::test {

// Points (keys, values); ids given, or 1..n.
inline InterpolatedData makeCurve(std::vector<float> keys, std::vector<float> values,
                                  std::vector<int32_t> ids = {}) {
    InterpolatedData c;
    c.setFloatPoints(keys, values);
    if (!ids.empty()) c.ids = ids;
    return c;
}

// No keys and one value.
inline InterpolatedData constantCurve(float v) {
    InterpolatedData c;
    c.setConstant(v);
    return c;
}

// No keys and several values (the dimension is their count).
inline InterpolatedData vectorCurve(std::vector<float> v) {
    InterpolatedData c;
    c.setConstantVector(v);
    return c;
}

}  // namespace qndl::test
