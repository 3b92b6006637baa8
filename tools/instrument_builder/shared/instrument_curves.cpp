// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/shared/instrument_curves.h"

namespace qndl::instruments {

InterpolatedData constantCurve(float v) {
    InterpolatedData c;
    c.setConstant(v);
    return c;
}

InterpolatedData pointCurve(const std::vector<float>& keys, const std::vector<float>& values) {
    InterpolatedData c;
    c.setFloatPoints(keys, values);
    return c;
}

InterpolatedData constantVector(const std::vector<float>& values) {
    InterpolatedData c;
    c.setConstantVector(values);
    return c;
}

InterpolatedData sampledCurve(const std::vector<float>& keys, const std::function<float(float)>& f) {
    std::vector<float> values;
    values.reserve(keys.size());
    // One value per key, in key order, keeps both vectors the same length for pointCurve; f runs
    // only here, so the curve holds its samples, not f itself.
    for (float k : keys) values.push_back(f(k));
    return pointCurve(keys, values);
}

std::vector<float> perKeyTable(const KeyRange& range, const std::function<float(int)>& f) {
    std::vector<float> table(kTableKeys);
    // f sees only clamped keys, so it needs no range check of its own: with a range of 21..108,
    // entries 0 to 20 all hold f(21).
    for (int key = 1; key <= kTableKeys; ++key) table[static_cast<size_t>(key - 1)] = f(range.clamp(key));
    return table;
}

}  // namespace qndl::instruments
