// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/instrument/instrument_record_io.h"

#include "bas/math_utils.h"
#include "formats/records/curve_record.h"
#include "formats/records/record_io.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {

// The conditions under which InterpolatedData::setFloatPoints accepts the
// points and the result is a valid curve.
bool formsValidCurve(const std::vector<float>& keys, const std::vector<float>& values) {
    if (values.empty()) return false;
    // The test for empty keys avoids a remainder by zero and lets values without keys through.
    // Three keys accept six values, two for each key, but not four.
    if (!keys.empty() && values.size() % keys.size() != 0) return false;
    // Must come before the order test: NaN compares false with everything, so is_sorted could
    // accept it.
    if (!allFinite(keys) || !allFinite(values)) return false;
    // Equal neighbours count as sorted: 21, 21, 22 passes and 21, 20, 21 does not.
    return std::is_sorted(keys.begin(), keys.end());
}

}  // namespace

void transferFloats(Archive& ar, std::initializer_list<float*> fields) {
    for (float* field : fields) transferFloat(ar, *field);
}

bool buildCurvePoints(Archive& ar, InterpolatedData& curve, const std::vector<float>& keys,
                      const std::vector<float>& values, int number) {
    if (!checkRecordValue(ar, formsValidCurve(keys, values), number)) return false;
    curve.setFloatPoints(keys, values);
    return true;
}

bool buildCurveIntPoints(Archive& ar, InterpolatedData& curve, const std::vector<int32_t>& keys,
                         const std::vector<float>& values, int number) {
    std::vector<float> floatKeys(keys.size());
    // Going through uint32_t turns a stored -1 into about 4.29e9, so it sorts after ordinary note
    // numbers instead of before them.
    std::transform(keys.begin(), keys.end(), floatKeys.begin(),
                   [](int32_t k) { return static_cast<float>(static_cast<uint32_t>(k)); });
    return buildCurvePoints(ar, curve, floatKeys, values, number);
}

bool buildConstantCurve(Archive& ar, InterpolatedData& curve, const std::vector<float>& values, int number) {
    // There are no keys to test for order or count here, so finite values are the only condition.
    if (!checkRecordValue(ar, allFinite(values), number)) return false;
    curve.setConstantVector(values);
    return true;
}

bool checkBuiltCurve(Archive& ar, const InterpolatedData& curve, int number) {
    // For curves a caller has already built by other means, such as setLine; the caller decides
    // afterwards whether to keep the curve.
    return checkRecordValue(ar, curve.isValid(), number);
}

void serializeFloatVectorList(Archive& ar, std::vector<std::vector<float>>& list) {
    serializeRecordList(ar, list, [](Archive& a, std::vector<float>& v) { a.serializeFloatVector(v); });
}

void readCurveList(Archive& ar, std::vector<InterpolatedData>& list) {
    serializeRecordList(ar, list, [](Archive& a, InterpolatedData& c) { readCurve(a, c); });
}

void serializeCurveList(Archive& ar, std::vector<InterpolatedData>& list) {
    serializeRecordList(ar, list, [](Archive& a, InterpolatedData& c) { serializeCurve(a, c); });
}

void skipFloats(Archive& ar, int count) {
    // The read matters only because it moves the archive on; the count must match the layout
    // exactly.
    for (int i = 0; i < count; ++i) ar.readFloat();
}

void skipFloatVectors(Archive& ar, int count) {
    std::vector<float> ignored;
    // One scratch vector serves every read, and its contents are dropped.
    for (int i = 0; i < count; ++i) ar.readFloatVector(ignored);
}

void skipFloatVectorLists(Archive& ar, int count) {
    std::vector<std::vector<float>> ignored;
    for (int i = 0; i < count; ++i) ar.readFloatVectorList(ignored);
}

}  // namespace qndl
