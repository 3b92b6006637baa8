// SPDX-License-Identifier: GPL-3.0-or-later
// Field helpers shared by the instrument-data record and its sub-records.
//
// Every helper works in the archive's direction (reading or writing). The
// instrument-data records are read from files that may come from anywhere:
// counts are checked before anything is allocated, and a curve that a
// reader builds from stored numbers is tested before it is kept, so that
// bad bytes end in an archive error and never in a failed assertion.
#pragma once

#include "bas/archive.h"
#include "formats/records/record_io.h"
#include "params/records/interpolated_data.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

namespace qndl {

// The floats, in order, as 32-bit fields.
void transferFloats(Archive& ar, std::initializer_list<float*> fields);

// A value that must be greater than 0; NaN and infinity fail.
inline bool isPositive(float v) { return v > 0.0f && v <= std::numeric_limits<float>::max(); }

// Builds points (keys, values) into the curve when they form a valid curve
// (at least one value, a value count that is a whole multiple of the key
// count, ascending finite keys, finite values); otherwise records the error
// with the number and leaves the curve as it was.
[[nodiscard]] bool buildCurvePoints(Archive& ar, InterpolatedData& curve, const std::vector<float>& keys,
                      const std::vector<float>& values, int number);
// The same with integer keys, each read as an unsigned 32-bit number.
[[nodiscard]] bool buildCurveIntPoints(Archive& ar, InterpolatedData& curve, const std::vector<int32_t>& keys,
                         const std::vector<float>& values, int number);
// A key-independent curve of the values; non-finite values record the error.
[[nodiscard]] bool buildConstantCurve(Archive& ar, InterpolatedData& curve, const std::vector<float>& values, int number);
// Records the error unless the curve is valid.
[[nodiscard]] bool checkBuiltCurve(Archive& ar, const InterpolatedData& curve, int number);

// Lists of float vectors and of curves.
void serializeFloatVectorList(Archive& ar, std::vector<std::vector<float>>& list);
void readCurveList(Archive& ar, std::vector<InterpolatedData>& list);
void serializeCurveList(Archive& ar, std::vector<InterpolatedData>& list);

// Reads a value that the layout stores but this program does not keep.
void skipFloats(Archive& ar, int count);
void skipFloatVectors(Archive& ar, int count);
void skipFloatVectorLists(Archive& ar, int count);

}  // namespace qndl
