// SPDX-License-Identifier: GPL-3.0-or-later
// Typed access through a key into an Aup: each call holds the record's
// levels 0 (user values) and 2 (pedal values) around the access. The level
// mutexes are recursive, so a caller that already holds them may call these.
#include "params/sync/all_user_params_record.h"
#include "params/table/param_records.h"
#include "params/table/param_access.h"

namespace qndl {
namespace {

// Gives the typed accessors a form that takes an Aup instead of bare records. Each param_access
// function here passes a lambda to withRecords(), which locks the two value levels, points a
// ParamRecords at the values and runs the lambda; the lambda calls the function of the same name
// that works on records. The ParamRef members at the end only forward to these functions. Results
// come back through the out pointers and the bool.
constexpr int kValueLevels = aup_level::kValues | aup_level::kPedals;

// Runs fn(records) under the value levels; false for a null record.
template <typename Fn>
bool withRecords(Aup* aup, Fn&& fn) {
    if (!aup) return false;
    // Taken before the values are looked up and held until fn has returned, so the whole read or
    // write happens under both levels.
    AupLock hold(*aup, kValueLevels);
    // These pointers lead into the Aup itself and are covered by the lock above, so fn must not
    // keep them. Pedals are filled in too, because keys of ids 1 to 5 do not resolve without them.
    const ParamRecords records{&aup->userValues(), &aup->pedalValues()};
    return fn(records);
}

}  // namespace

namespace param_access {

bool getFloat(const ParamRef& ref, Aup* aup, float* out) {
    // The second argument picks the overload: r is a ParamRecords, so this reaches the function on
    // records and does not call itself.
    return withRecords(aup, [&](const ParamRecords& r) { return getFloat(ref, r, out); });
}

bool setFloat(const ParamRef& ref, Aup* aup, float value) {
    return withRecords(aup, [&](const ParamRecords& r) { return setFloat(ref, r, value); });
}

bool getInt(const ParamRef& ref, Aup* aup, int* out) {
    return withRecords(aup, [&](const ParamRecords& r) { return getInt(ref, r, out); });
}

bool setInt(const ParamRef& ref, Aup* aup, int value) {
    return withRecords(aup, [&](const ParamRecords& r) { return setInt(ref, r, value); });
}

bool getCurve(const ParamRef& ref, Aup* aup, InterpolatedData* out) {
    return withRecords(aup, [&](const ParamRecords& r) { return getCurve(ref, r, out); });
}

bool setCurve(const ParamRef& ref, Aup* aup, const InterpolatedData& curve) {
    return withRecords(aup, [&](const ParamRecords& r) { return setCurve(ref, r, curve); });
}

bool getValueAsDouble(const ParamRef& ref, Aup* aup, double* out) {
    return withRecords(aup, [&](const ParamRecords& r) { return getValueAsDouble(ref, r, out); });
}

bool existsIn(const ParamRef& ref, Aup* aup) {
    // The answer holds only while the levels are held; a caller that acts on it later should hold
    // them around both steps.
    return withRecords(aup, [&](const ParamRecords& r) { return existsIn(ref, r); });
}

bool getUnitValue(const ParamRef& ref, Aup* aup, float* out) {
    // Handled before withRecords() so that a null record still gives the caller a defined 0. The
    // other getters here leave *out untouched in that case.
    if (!aup) {
        if (out) *out = 0.0f;
        return false;
    }
    return withRecords(aup, [&](const ParamRecords& r) { return getUnitValue(ref, r, out); });
}

bool setUnitValue(const ParamRef& ref, Aup* aup, float unit) {
    // A get followed by a set is two separate lock periods. A caller that changes a value based on
    // its old one has to hold the levels itself across both calls.
    return withRecords(aup, [&](const ParamRecords& r) { return setUnitValue(ref, r, unit); });
}

bool getAutoRandomizeRange(const ParamRef& ref, Aup* aup, AutoRandomizeRange* out) {
    return withRecords(aup, [&](const ParamRecords& r) { return getAutoRandomizeRange(ref, r, out); });
}

bool setAutoRandomizeRange(const ParamRef& ref, Aup* aup, const AutoRandomizeRange& range) {
    return withRecords(aup, [&](const ParamRecords& r) { return setAutoRandomizeRange(ref, r, range); });
}

}  // namespace param_access

// The qualified name matters in this and the following members: a plain getFloat would find the
// static member first and recurse.
bool ParamRef::getFloat(const ParamRef& ref, Aup* aup, float* out) {
    return param_access::getFloat(ref, aup, out);
}

bool ParamRef::setFloat(const ParamRef& ref, Aup* aup, float value) {
    return param_access::setFloat(ref, aup, value);
}

bool ParamRef::getInt(const ParamRef& ref, Aup* aup, int* out) {
    return param_access::getInt(ref, aup, out);
}

bool ParamRef::setInt(const ParamRef& ref, Aup* aup, int value) {
    return param_access::setInt(ref, aup, value);
}

bool ParamRef::getCurve(const ParamRef& ref, Aup* aup, InterpolatedData* out) {
    return param_access::getCurve(ref, aup, out);
}

bool ParamRef::setCurve(const ParamRef& ref, Aup* aup, const InterpolatedData& curve) {
    return param_access::setCurve(ref, aup, curve);
}

bool ParamRef::getValueAsDouble(const ParamRef& ref, Aup* aup, double* out) {
    return param_access::getValueAsDouble(ref, aup, out);
}

bool ParamRef::existsIn(const ParamRef& ref, Aup* aup) {
    return param_access::existsIn(ref, aup);
}

bool ParamRef::getUnitValue(const ParamRef& ref, Aup* aup, float* out) {
    return param_access::getUnitValue(ref, aup, out);
}

bool ParamRef::setUnitValue(const ParamRef& ref, Aup* aup, float unit) {
    return param_access::setUnitValue(ref, aup, unit);
}

bool ParamRef::getAutoRandomizeRange(const ParamRef& ref, Aup* aup, AutoRandomizeRange* out) {
    return param_access::getAutoRandomizeRange(ref, aup, out);
}

bool ParamRef::setAutoRandomizeRange(const ParamRef& ref, Aup* aup, const AutoRandomizeRange& range) {
    return param_access::setAutoRandomizeRange(ref, aup, range);
}

}  // namespace qndl
