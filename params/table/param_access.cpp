// SPDX-License-Identifier: GPL-3.0-or-later
// Typed reads and writes of the value a key addresses inside the user and
// pedal records.
#include "bas/notices.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_key.h"
#include "params/table/param_records.h"
#include "params/table/param_access.h"
#include "params/records/pedal_values.h"
#include "params/records/user_values.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Turns a parameter key into the place in the user or pedal records where its value lives, then
// reads or writes it there. Each value accessor calls resolve, which decodes the key and returns a
// ParamSlot; the accessor checks the slot's kind and existence before it touches a pointer. Plain,
// whole-curve and 0-to-1 access share this path, while the auto-randomize range bypasses it. The
// ParamRef members at the end forward to these functions.
constexpr const char* kAssertSource = "param_ref.hh";

// Where the value of a key lives, once its elements are found.
struct ParamSlot {
    // Filled in even when nothing is found, so that the kind can still be checked.
    ParamKeyInfo info;
    // Says that the addressed element is there, not that a pointer is set: the list forms exist
    // with all pointers null. Accessors therefore test the kind as well.
    bool exists = false;
    // Like the other pointers, it refers straight into the records and holds only while their
    // vectors are not resized. Slots are used within one call and not kept.
    float* f = nullptr;
    int32_t* i = nullptr;
    InterpolatedData* curve = nullptr;   // the curve, or the curve of a point
    int point = -1;                      // index of the point in `curve`
    std::vector<float>* vector = nullptr;
};

// Gives null for an index outside the vector. The sign is tested before the cast, which would turn
// a negative index into a huge one.
template <typename T>
T* elementOf(std::vector<T>& v, int index) {
    return index >= 0 && static_cast<size_t>(index) < v.size() ? &v[static_cast<size_t>(index)] : nullptr;
}

// A key inside a note profile means that profile's spectrum, and null if the profile is not there.
// Any other curve is looked up by its table id.
InterpolatedData* curveOf(const ParamKeyInfo& info, UserValues& user) {
    if (info.inProfile()) {
        NoteProfile* profile = elementOf(user.profilFine, info.outer);
        return profile ? &profile->spectrum : nullptr;
    }
    return user.curveSlot(info.entry->id);
}

std::vector<float>* vectorOf(const ParamKeyInfo& info, UserValues& user) {
    // Vectors 23 and 97 belong to the user values themselves; 92, 95 and 96 belong to the
    // microphone that the key's outer index picks.
    if (info.vector == 23 || info.vector == 97) return user.floatVectorSlot(info.vector);
    MicSettings* mic = elementOf(user.mics, info.outer);
    if (!mic) return nullptr;
    switch (info.vector) {
        case 92: return &mic->position;
        case 95: return &mic->levels;
        case 96: return &mic->delays;
        default: return nullptr;
    }
}

// The records are passed as const, but the pointers in them lead to data that can be written, so
// the same slot serves getters and setters.
ParamSlot resolve(const ParamRef& ref, const ParamRecords& records) {
    ParamSlot slot;
    slot.info = decodeParamKey(ref);
    const ParamKeyInfo& info = slot.info;
    if (!info.valid()) return slot;
    // Live parameters are kept in the pedal record. They are handled before the user record is
    // looked at, so they resolve even when that one is null.
    if (info.entry->hasFlag(kParamFlagLive)) {
        if (records.pedals) slot.f = records.pedals->slot(info.entry->id);
        slot.exists = slot.f != nullptr;
        return slot;
    }
    UserValues* user = records.user;
    if (!user) return slot;
    switch (info.form) {
        case ParamKeyForm::Scalar:
            // The kind decides which of the two pointers is filled, and the accessors rely on this
            // when they dereference f or i after checking the kind.
            if (info.kind == kParamKindFloat) {
                slot.f = user->floatSlot(info.entry->id);
            } else {
                slot.i = user->intSlot(info.entry->id);
            }
            slot.exists = slot.f || slot.i;
            break;
        case ParamKeyForm::Curve:
            slot.curve = curveOf(info, *user);
            slot.exists = slot.curve != nullptr;
            break;
        case ParamKeyForm::CurvePoint:
        case ParamKeyForm::CurvePointKey:
        case ParamKeyForm::CurvePointValue:
            slot.curve = curveOf(info, *user);
            // The key names a point by its id, not its position, so it still finds the same point
            // after a sort has moved it. Point stays at -1 when there is no curve.
            if (slot.curve) slot.point = slot.curve->indexOfId(info.index);
            // A point value is one number only on a curve of dimension 1.
            slot.exists = slot.point >= 0 &&
                          (info.form != ParamKeyForm::CurvePointValue || slot.curve->dimension == 1);
            break;
        case ParamKeyForm::Vector:
            slot.vector = vectorOf(info, *user);
            slot.exists = slot.vector != nullptr;
            break;
        case ParamKeyForm::VectorElement:
            slot.vector = vectorOf(info, *user);
            slot.f = slot.vector ? elementOf(*slot.vector, info.index) : nullptr;
            slot.exists = slot.f != nullptr;
            break;
        case ParamKeyForm::ProfileList:
            // The list itself exists as soon as there is a user record, even with no profiles in
            // it.
            slot.exists = true;
            break;
        case ParamKeyForm::Profile:
        case ParamKeyForm::ProfileNote: {
            NoteProfile* profile = elementOf(user->profilFine, info.outer);
            // A key for the whole profile and one for its note both lead to the note key.
            if (profile) slot.f = &profile->noteKey;
            slot.exists = profile != nullptr;
            break;
        }
        case ParamKeyForm::MicList:
            slot.exists = true;
            break;
        case ParamKeyForm::Mic:
        case ParamKeyForm::MicSwitch: {
            MicSettings* mic = elementOf(user->mics, info.outer);
            // A key for a whole microphone leads to its on/off switch, like the switch key itself.
            if (mic) slot.i = &mic->enabled;
            slot.exists = mic != nullptr;
            break;
        }
        case ParamKeyForm::Invalid: break;
    }
    return slot;
}

// A typed accessor called with a key of another kind is a caller's error.
// Keys that address nothing (kind 9) simply do not resolve.
void checkKind(const ParamKeyInfo& info, bool kindMatches) {
    QNDL_SPEC_ASSERT(kAssertSource, 368, kindMatches || info.kind == kParamKindInvalid);
}

bool isIntKind(ParamKind kind) { return kind == kParamKindInt || kind == kParamKindSwitch; }

// Needs a slot that exists and is of float kind. The two curve point forms leave f null and go
// through the curve instead.
float readFloat(const ParamSlot& slot) {
    if (slot.info.form == ParamKeyForm::CurvePointKey) {
        const float key = slot.curve->keyAt(slot.point);
        // Logarithmic curves store the natural logarithm of the key, so a stored 4.605 reads as
        // about 100. Callers see only the plain key.
        return slot.curve->logKeys ? std::exp(key) : key;
    }
    if (slot.info.form == ParamKeyForm::CurvePointValue) return slot.curve->valueAt(slot.point);
    return *slot.f;
}

void writeFloat(const ParamSlot& slot, float value) {
    if (slot.info.form == ParamKeyForm::CurvePointKey) {
        slot.curve->keyAt(slot.point) = slot.curve->logKeys ? std::log(value) : value;
        // A new key can change the order of the points, and the curve must stay sorted. The slot's
        // point index may be stale after this, so it must not be used again.
        slot.curve->sortPoints();
    } else if (slot.info.form == ParamKeyForm::CurvePointValue) {
        slot.curve->valueAt(slot.point) = value;
    } else {
        *slot.f = value;
    }
}

// Reads float, integer and switch values as a double. For curves, vectors and missing elements it
// returns false and leaves the output alone.
bool readNumber(const ParamSlot& slot, double* out) {
    if (!slot.exists) return false;
    if (slot.info.kind == kParamKindFloat) {
        *out = readFloat(slot);
        return true;
    }
    if (isIntKind(slot.info.kind)) {
        *out = *slot.i;
        return true;
    }
    return false;
}


// A number the records can hold: finite, and above 0 for a point key of a
// curve whose keys are logarithms. Anything else would make the record
// fail validation (a curve could no longer be kept sorted or stored).
bool isStorable(const ParamSlot& slot, float value) {
    if (!std::isfinite(value)) return false;
    // The logarithm of 0 is minus infinity and that of a negative number is NaN, so neither may
    // reach writeFloat for such a key.
    return slot.info.form != ParamKeyForm::CurvePointKey || !slot.curve->logKeys || value > 0.0f;
}

}  // namespace

namespace param_access {

bool getFloat(const ParamRef& ref, const ParamRecords& records, float* out) {
    const ParamSlot slot = resolve(ref, records);
    // Checked before existence, so a key of the wrong kind is reported even when its element is
    // missing.
    checkKind(slot.info, slot.info.kind == kParamKindFloat);
    if (!slot.exists || slot.info.kind != kParamKindFloat) return false;
    *out = readFloat(slot);
    return true;
}

bool setFloat(const ParamRef& ref, const ParamRecords& records, float value) {
    const ParamSlot slot = resolve(ref, records);
    checkKind(slot.info, slot.info.kind == kParamKindFloat);
    // The order matters: isStorable follows the curve pointer for point keys, which is certain to
    // be set only once the slot is known to exist.
    if (!slot.exists || slot.info.kind != kParamKindFloat || !isStorable(slot, value)) return false;
    writeFloat(slot, value);
    return true;
}

bool getInt(const ParamRef& ref, const ParamRecords& records, int* out) {
    const ParamSlot slot = resolve(ref, records);
    checkKind(slot.info, isIntKind(slot.info.kind));
    if (!slot.exists || !isIntKind(slot.info.kind)) return false;
    *out = *slot.i;
    return true;
}

// A switch is stored as 0 or 1, so 7 becomes 1. A plain integer is stored as given, with no range
// check here.
bool setInt(const ParamRef& ref, const ParamRecords& records, int value) {
    const ParamSlot slot = resolve(ref, records);
    checkKind(slot.info, isIntKind(slot.info.kind));
    if (!slot.exists || !isIntKind(slot.info.kind)) return false;
    *slot.i = slot.info.kind == kParamKindSwitch ? (value != 0 ? 1 : 0) : value;
    return true;
}

bool getCurve(const ParamRef& ref, const ParamRecords& records, InterpolatedData* out) {
    const ParamSlot slot = resolve(ref, records);
    checkKind(slot.info, slot.info.kind == kParamKindCurve);
    if (!slot.exists || slot.info.kind != kParamKindCurve) return false;
    *out = *slot.curve;
    return true;
}

// Replaces the curve whole, ids included, so point keys used afterwards are looked up among the
// new ids.
bool setCurve(const ParamRef& ref, const ParamRecords& records, const InterpolatedData& curve) {
    const ParamSlot slot = resolve(ref, records);
    checkKind(slot.info, slot.info.kind == kParamKindCurve);
    // Applies even when the key turns out to address nothing: callers must always pass sorted
    // keys.
    QNDL_ASSERT(curve.keysAreSorted());
    if (!slot.exists || slot.info.kind != kParamKindCurve) return false;
    *slot.curve = curve;
    return true;
}

// Unlike the typed getters it makes no kind check, so it can be called with any key; one without a
// single number just gives false.
bool getValueAsDouble(const ParamRef& ref, const ParamRecords& records, double* out) {
    return readNumber(resolve(ref, records), out);
}

bool existsIn(const ParamRef& ref, const ParamRecords& records) {
    return resolve(ref, records).exists;
}

// Maps the stored number through the parameter's scale. On failure the output is set to 0, whereas
// the typed getters leave theirs unchanged.
bool getUnitValue(const ParamRef& ref, const ParamRecords& records, float* out) {
    const ParamSlot slot = resolve(ref, records);
    double value = 0.0;
    if (!slot.info.descriptor || !readNumber(slot, &value)) {
        *out = 0.0f;
        return false;
    }
    *out = static_cast<float>(slot.info.descriptor->first->valueToUnitChecked(value, true));
    return true;
}

// The write side of getUnitValue. True means that the key takes a unit value, not that the record
// changed.
bool setUnitValue(const ParamRef& ref, const ParamRecords& records, float unit) {
    const ParamSlot slot = resolve(ref, records);
    if (!slot.exists || !slot.info.descriptor) return false;
    const Param01Interpolator& scale = *slot.info.descriptor->first;
    switch (slot.info.kind) {
        case kParamKindSwitch:
            *slot.i = unit >= 0.5f ? 1 : 0;
            return true;
        case kParamKindInt: {
            // Values below 0 are raised to 0 and the fraction is dropped, so 3.9 is stored as 3.
            const double value = std::max(0.0, scale.unitToValueChecked(unit, true));
            *slot.i = static_cast<int32_t>(std::trunc(value));
            return true;
        }
        case kParamKindFloat: {
            // Compares on the unit scale and skips the write when nothing moved. Handing back the
            // unit value just read thus keeps the stored number exactly, free of rounding from the
            // trip through the scale, and avoids a needless sort of the curve.
            const float current = static_cast<float>(scale.valueToUnitChecked(readFloat(slot), true));
            if (current != unit) writeFloat(slot, static_cast<float>(scale.unitToValueChecked(unit, true)));
            return true;
        }
        default:
            return false;
    }
}

bool getAutoRandomizeRange(const ParamRef& ref, const ParamRecords& records,
                                     AutoRandomizeRange* out) {
    // Whichever key passes this test, the range is the one in strikePointRandomRange; the key only
    // grants access and does not select among several.
    if (!ref.hasAutoRandomizeRange() || !records.user) return false;
    *out = records.user->strikePointRandomRange;
    return true;
}

bool setAutoRandomizeRange(const ParamRef& ref, const ParamRecords& records,
                                     const AutoRandomizeRange& range) {
    if (!ref.hasAutoRandomizeRange() || !records.user) return false;
    records.user->strikePointRandomRange = range;
    return true;
}

}  // namespace param_access

// The qualifier is needed here and in the members below: inside the class a plain getFloat would
// name this member and call itself.
bool ParamRef::getFloat(const ParamRef& ref, const ParamRecords& records, float* out) {
    return param_access::getFloat(ref, records, out);
}

bool ParamRef::setFloat(const ParamRef& ref, const ParamRecords& records, float value) {
    return param_access::setFloat(ref, records, value);
}

bool ParamRef::getInt(const ParamRef& ref, const ParamRecords& records, int* out) {
    return param_access::getInt(ref, records, out);
}

bool ParamRef::setInt(const ParamRef& ref, const ParamRecords& records, int value) {
    return param_access::setInt(ref, records, value);
}

bool ParamRef::getCurve(const ParamRef& ref, const ParamRecords& records, InterpolatedData* out) {
    return param_access::getCurve(ref, records, out);
}

bool ParamRef::setCurve(const ParamRef& ref, const ParamRecords& records, const InterpolatedData& curve) {
    return param_access::setCurve(ref, records, curve);
}

bool ParamRef::getValueAsDouble(const ParamRef& ref, const ParamRecords& records, double* out) {
    return param_access::getValueAsDouble(ref, records, out);
}

bool ParamRef::existsIn(const ParamRef& ref, const ParamRecords& records) {
    return param_access::existsIn(ref, records);
}

// The output is written on failure too, so a caller that ignores the result reads 0.
bool ParamRef::getUnitValue(const ParamRef& ref, const ParamRecords& records, float* out) {
    return param_access::getUnitValue(ref, records, out);
}

bool ParamRef::setUnitValue(const ParamRef& ref, const ParamRecords& records, float unit) {
    return param_access::setUnitValue(ref, records, unit);
}

bool ParamRef::getAutoRandomizeRange(const ParamRef& ref, const ParamRecords& records, AutoRandomizeRange* out) {
    return param_access::getAutoRandomizeRange(ref, records, out);
}

bool ParamRef::setAutoRandomizeRange(const ParamRef& ref, const ParamRecords& records, const AutoRandomizeRange& range) {
    return param_access::setAutoRandomizeRange(ref, records, range);
}

}  // namespace qndl
