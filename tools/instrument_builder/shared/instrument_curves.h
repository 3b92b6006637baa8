// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers that write an instrument's curves and per-key tables.
//
// Threads: build tool (one thread).
//
// Units: keys are MIDI keys unless a curve says otherwise; per-key tables
// are indexed by key - 1 and cover keys 1..108 (the engine's table), keys
// outside the instrument's range repeating the value of its nearest key.
#pragma once

#include "params/records/interpolated_data.h"

#include <functional>
#include <vector>

namespace qndl::instruments {

inline constexpr int kTableKeys = 108;

// The keys an instrument sounds, inclusive.
struct KeyRange {
    int lowest = 21;
    int highest = 108;

    int clamp(int key) const { return key < lowest ? lowest : (key > highest ? highest : key); }
    int count() const { return highest - lowest + 1; }
};

// The constant curve v.
InterpolatedData constantCurve(float v);
// A scalar curve through the points (keys ascending).
InterpolatedData pointCurve(const std::vector<float>& keys, const std::vector<float>& values);
// A key-independent vector of values.
InterpolatedData constantVector(const std::vector<float>& values);
// A scalar curve sampled at the given keys from f(key).
InterpolatedData sampledCurve(const std::vector<float>& keys, const std::function<float(float)>& f);
// A per-key table (index key - 1, keys 1..108) of f(key), keys outside the
// range clamped to it.
std::vector<float> perKeyTable(const KeyRange& range, const std::function<float(int)>& f);

}  // namespace qndl::instruments
