// SPDX-License-Identifier: GPL-3.0-or-later
// Typed access through a `ParamRef` into the records of a parameter set:
// floats, ints and switches, whole curves, unit values and randomisation
// ranges, over the bare records (ParamRecords) or over an `Aup`, whose
// value levels each call takes itself. `ParamRef::getFloat` and its
// companions forward here.
//
// Threads: any (the Aup forms take the record's levels 0 and 2; the record
// forms leave locking to the caller).
#pragma once

#include "params/table/param_ref.h"

namespace qndl {

class Aup;
class InterpolatedData;
struct AutoRandomizeRange;
struct ParamRecords;

namespace param_access {

// The key resolves when the element it names exists. Reads leave out
// untouched and writes change nothing when it does not. Reading or
// writing a key of another kind is a broken invariant ("param_ref.hh"
// line 368). Writing a curve point keeps its curve sorted by key.

[[nodiscard]] bool getFloat(const ParamRef& ref, const ParamRecords& records, float* out);
// Also false, writing nothing, for a value that is not finite (or not
// above 0 for a point key of a curve with logarithmic keys).
[[nodiscard]] bool setFloat(const ParamRef& ref, const ParamRecords& records, float value);
// Int and switch keys.
[[nodiscard]] bool getInt(const ParamRef& ref, const ParamRecords& records, int* out);
[[nodiscard]] bool setInt(const ParamRef& ref, const ParamRecords& records, int value);
// Whole curves; writing a curve whose keys do not ascend is a broken
// invariant.
[[nodiscard]] bool getCurve(const ParamRef& ref, const ParamRecords& records, InterpolatedData* out);
[[nodiscard]] bool setCurve(const ParamRef& ref, const ParamRecords& records, const InterpolatedData& curve);
// Float, int and switch keys as a double.
[[nodiscard]] bool getValueAsDouble(const ParamRef& ref, const ParamRecords& records, double* out);
bool existsIn(const ParamRef& ref, const ParamRecords& records);
// The value of a float, int or switch key on its 0..1 scale (clamped);
// false and 0 when it does not resolve.
[[nodiscard]] bool getUnitValue(const ParamRef& ref, const ParamRecords& records, float* out);
// Writes a key from a unit value: a switch is on from 0.5; an int is the
// scaled value clamped at 0 and truncated; a float is left alone when
// its current unit value is the same (still true).
[[nodiscard]] bool setUnitValue(const ParamRef& ref, const ParamRecords& records, float unit);
[[nodiscard]] bool getAutoRandomizeRange(const ParamRef& ref, const ParamRecords& records, AutoRandomizeRange* out);
[[nodiscard]] bool setAutoRandomizeRange(const ParamRef& ref, const ParamRecords& records,
                                         const AutoRandomizeRange& range);

// The same over an `Aup`, taking its levels 0 and 2 around the access
// (defined in params/table/param_ref_locked_access.cpp).
[[nodiscard]] bool getFloat(const ParamRef& ref, Aup* aup, float* out);
[[nodiscard]] bool setFloat(const ParamRef& ref, Aup* aup, float value);
[[nodiscard]] bool getInt(const ParamRef& ref, Aup* aup, int* out);
[[nodiscard]] bool setInt(const ParamRef& ref, Aup* aup, int value);
[[nodiscard]] bool getCurve(const ParamRef& ref, Aup* aup, InterpolatedData* out);
[[nodiscard]] bool setCurve(const ParamRef& ref, Aup* aup, const InterpolatedData& curve);
[[nodiscard]] bool getValueAsDouble(const ParamRef& ref, Aup* aup, double* out);
bool existsIn(const ParamRef& ref, Aup* aup);
[[nodiscard]] bool getUnitValue(const ParamRef& ref, Aup* aup, float* out);
[[nodiscard]] bool setUnitValue(const ParamRef& ref, Aup* aup, float unit);
[[nodiscard]] bool getAutoRandomizeRange(const ParamRef& ref, Aup* aup, AutoRandomizeRange* out);
[[nodiscard]] bool setAutoRandomizeRange(const ParamRef& ref, Aup* aup, const AutoRandomizeRange& range);

}  // namespace param_access
}  // namespace qndl
