// SPDX-License-Identifier: GPL-3.0-or-later
// Typed access through a key into an Aup: each call holds the record's
// levels 0 (user values) and 2 (pedal values) around the access. The level
// mutexes are recursive, so a caller that already holds them may call these.
#include "params/sync/all_user_params_record.h"
#include "params/table/param_records.h"
#include "params/table/param_ref.h"

namespace qndl {
namespace {

constexpr int kValueLevels = aup_level::kValues | aup_level::kPedals;

// Runs fn(records) under the value levels; false for a null record.
template <typename Fn>
bool withRecords(Aup* aup, Fn&& fn) {
    if (!aup) return false;
    AupLock hold(*aup, kValueLevels);
    const ParamRecords records{&aup->userValues(), &aup->pedalValues()};
    return fn(records);
}

}  // namespace

bool ParamRef::getFloat(const ParamRef& ref, Aup* aup, float* out) {
    return withRecords(aup, [&](const ParamRecords& r) { return getFloat(ref, r, out); });
}

bool ParamRef::setFloat(const ParamRef& ref, Aup* aup, float value) {
    return withRecords(aup, [&](const ParamRecords& r) { return setFloat(ref, r, value); });
}

bool ParamRef::getInt(const ParamRef& ref, Aup* aup, int* out) {
    return withRecords(aup, [&](const ParamRecords& r) { return getInt(ref, r, out); });
}

bool ParamRef::setInt(const ParamRef& ref, Aup* aup, int value) {
    return withRecords(aup, [&](const ParamRecords& r) { return setInt(ref, r, value); });
}

bool ParamRef::getCurve(const ParamRef& ref, Aup* aup, InterpolatedData* out) {
    return withRecords(aup, [&](const ParamRecords& r) { return getCurve(ref, r, out); });
}

bool ParamRef::setCurve(const ParamRef& ref, Aup* aup, const InterpolatedData& curve) {
    return withRecords(aup, [&](const ParamRecords& r) { return setCurve(ref, r, curve); });
}

bool ParamRef::getValueAsDouble(const ParamRef& ref, Aup* aup, double* out) {
    return withRecords(aup, [&](const ParamRecords& r) { return getValueAsDouble(ref, r, out); });
}

bool ParamRef::existsIn(const ParamRef& ref, Aup* aup) {
    return withRecords(aup, [&](const ParamRecords& r) { return existsIn(ref, r); });
}

bool ParamRef::getUnitValue(const ParamRef& ref, Aup* aup, float* out) {
    if (!aup) {
        if (out) *out = 0.0f;
        return false;
    }
    return withRecords(aup, [&](const ParamRecords& r) { return getUnitValue(ref, r, out); });
}

bool ParamRef::setUnitValue(const ParamRef& ref, Aup* aup, float unit) {
    return withRecords(aup, [&](const ParamRecords& r) { return setUnitValue(ref, r, unit); });
}

bool ParamRef::getAutoRandomizeRange(const ParamRef& ref, Aup* aup, AutoRandomizeRange* out) {
    return withRecords(aup, [&](const ParamRecords& r) { return getAutoRandomizeRange(ref, r, out); });
}

bool ParamRef::setAutoRandomizeRange(const ParamRef& ref, Aup* aup, const AutoRandomizeRange& range) {
    return withRecords(aup, [&](const ParamRecords& r) { return setAutoRandomizeRange(ref, r, range); });
}

}  // namespace qndl
