// Field helpers shared by the instrument-data record and its sub-records.
//
// Every helper works in the archive's direction (reading or writing). The
// instrument-data records are read from files that may come from anywhere:
// counts are checked before anything is allocated, and a curve that a
// reader builds from stored numbers is tested before it is kept, so that
// bad bytes end in an archive error and never in a failed assertion.
#pragma once

#include "bas/archive.h"
#include "params/interpolated_data.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qndl {

// Unit name of the checks of the instrument-data records.
inline constexpr const char* kInstrumentUnit = "dorevuv";

// Records "Corrupt Archive err#dorevuv:<number>" unless ok (nothing new
// when the archive already holds an error). Returns true only when ok and
// the archive holds no error, so a caller can stop on false.
bool instrumentCheck(Archive& ar, bool ok, int number);

// The floats, in order, as 32-bit fields.
void transferFloats(Archive& ar, std::initializer_list<float*> fields);

// A value that must be greater than 0; NaN fails.
inline bool isPositive(float v) { return v > 0.0f; }

// Builds points (keys, values) into the curve when they form a valid curve
// (at least one value, a value count that is a whole multiple of the key
// count, ascending finite keys, finite values); otherwise records the error
// with the number and leaves the curve as it was.
bool buildCurvePoints(Archive& ar, InterpolatedData& curve, const std::vector<float>& keys,
                      const std::vector<float>& values, int number);
// The same with integer keys, each read as an unsigned 32-bit number.
bool buildCurveIntPoints(Archive& ar, InterpolatedData& curve, const std::vector<int32_t>& keys,
                         const std::vector<float>& values, int number);
// A key-independent curve of the values; non-finite values record the error.
bool buildConstantCurve(Archive& ar, InterpolatedData& curve, const std::vector<float>& values, int number);
// Records the error unless the curve is valid.
bool checkBuiltCurve(Archive& ar, const InterpolatedData& curve, int number);

// A list: uint32 count, then the elements. Reading: a count above
// Archive::kMaxCount records "Corrupt Archive err#archive:557" and leaves the
// list as it was; otherwise the elements are read one by one into new
// default-constructed elements (storage grows as they arrive, so a count
// the stream cannot back allocates nothing), and after an error inside the
// elements the list is emptied. Writing: the count, then each element until
// the archive holds an error.
template <class T, class TransferOne>
void transferList(Archive& ar, std::vector<T>& list, TransferOne transferOne) {
    if (!ar.isReading()) {
        ar.writeUInt32(static_cast<uint32_t>(list.size()));
        for (T& element : list) {
            if (ar.hasError()) return;
            transferOne(ar, element);
        }
        return;
    }
    if (ar.hasError()) return;
    const uint32_t count = ar.readUInt32();
    if (ar.hasError()) return;
    if (count > Archive::kMaxCount) {
        ar.setCorrupt("archive", 557);
        return;
    }
    std::vector<T> result;
    result.reserve(std::min<uint32_t>(count, 64));
    for (uint32_t i = 0; i < count; ++i) {
        result.emplace_back();
        transferOne(ar, result.back());
        if (ar.hasError()) {
            list.clear();
            return;
        }
    }
    list.swap(result);
}

// Lists of float vectors and of curves.
void serializeFloatVectorList(Archive& ar, std::vector<std::vector<float>>& list);
void readCurveList(Archive& ar, std::vector<InterpolatedData>& list);
void serializeCurveList(Archive& ar, std::vector<InterpolatedData>& list);

// Reads a value that the layout stores but this program does not keep.
void skipFloats(Archive& ar, int count);
void skipFloatVectors(Archive& ar, int count);
void skipFloatVectorLists(Archive& ar, int count);
void skipCurve(Archive& ar);

}  // namespace qndl
