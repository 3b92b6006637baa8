// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers that write the grand's curves and per-key tables.
//
// Units: keys are MIDI keys unless a curve says otherwise; per-key tables
// are indexed by key - 1 and cover keys 1..108 (the keys below the
// keyboard repeat the lowest key's value).
#pragma once

#include "params/records/interpolated_data.h"

#include <functional>
#include <vector>

namespace qndl::grand {

inline constexpr int kTableKeys = 108;

// The constant curve v.
InterpolatedData constantCurve(float v);
// A scalar curve through the points (keys ascending).
InterpolatedData pointCurve(const std::vector<float>& keys, const std::vector<float>& values);
// A key-independent vector of values.
InterpolatedData constantVector(const std::vector<float>& values);
// A scalar curve sampled at the given keys from f(key).
InterpolatedData sampledCurve(const std::vector<float>& keys, const std::function<float(float)>& f);
// A per-key table (index key - 1, keys 1..108) of f(key), keys below the
// keyboard clamped to its lowest key.
std::vector<float> perKeyTable(const std::function<float(int)>& f);

}  // namespace qndl::grand
