// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/user_values_fields.h"

#include "formats/records/curve_record.h"
#include "formats/records/hammer_record.h"
#include "formats/records/record_io.h"

#include <algorithm>
#include <cmath>

namespace qndl {

// Supplies the range tests, value conversions and version-dependent transfers from which the
// user-values layouts are built. RecordFields compares the record's version with the one a field
// is stored from, then either moves the field or assigns its older value. The range tests are
// passed to checkedField as functions, and NaN fails them because its comparisons are false.
bool isValidDiapason(float hz) { return hz > 1.0f && hz < 1000.0f; }
bool isValidLimiterSharpness(float v) { return v >= 0.0f && v <= 10.0f; }
bool isValidLimiterThreshold(float v) { return v > -200.0f && v <= 0.0f; }
bool isValidLimiterGain(float v) { return v < 10.0f; }

float damperGainToDecibels(float gain) {
    // The floor keeps log10 away from zero and negative gains: 0 gives -100 dB, 1 gives 0 dB, and
    // 8 is cut to 4, about 12 dB.
    float g = std::max(gain, 1e-5f);
    g = std::min(g, 4.0f);
    return 20.0f * std::log10(g);
}

void clampEqualizerKeys(InterpolatedData& equalizer) {
    // Clamping keeps ascending keys in order but can make neighbours equal: 20 and 40 both become
    // 60.
    for (float& key : equalizer.keys) {
        key = std::min(std::max(key, 60.0f), 14000.0f);
    }
}

void setOldVelocityCurves(UserValues& values) {
    values.noteOffVelocity.setFloatPoints({0.0f, 1.0f}, {1.0f, 1.0f});
    values.sustainVelocity.setFloatPoints({0.0f, 25.0f / 127.0f, 95.0f / 127.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
}

void setDamperPositionFromInstrument(UserValues& values) {
    values.damperPosition = kDamperPositionFromInstrument;
    values.damperPositionFine.setConstant(1.0f);
    // Must be raised here, since finishDefaultsPending looks at the strike point and not at the
    // damper position.
    values.defaultsPending = true;
}

void finishDefaultsPending(UserValues& values, const Archive& ar) {
    if (ar.hasNote(kNeedUpgradeNote)) {
        values.defaultsPending = true;
    }
    // NaN equals nothing, so it needs its own test. The flag is only raised here, so one set
    // earlier in the reading survives.
    if (!values.defaultsPending && (values.strikePoint == kStrikePointUnset || std::isnan(values.strikePoint))) {
        values.defaultsPending = true;
    }
}

void RecordFields::field(float& value) { transferFloat(ar_, value); }
void RecordFields::field(int32_t& value) { transferInt32(ar_, value); }
void RecordFields::field(std::string& text) { ar_.serializeString(text); }
void RecordFields::field(InterpolatedData& curve) { serializeCurve(ar_, curve); }

void RecordFields::field(float& value, uint32_t storedFrom, float older) {
    // When reading version 3, a field stored from 4 takes the older value and consumes no bytes.
    // When writing, has() is true whatever the version.
    if (has(storedFrom)) {
        field(value);
    } else {
        value = older;
    }
}

void RecordFields::field(int32_t& value, uint32_t storedFrom, int32_t older) {
    if (has(storedFrom)) {
        field(value);
    } else {
        value = older;
    }
}

void RecordFields::field(InterpolatedData& curve, uint32_t storedFrom, float older) {
    if (has(storedFrom)) {
        field(curve);
    } else {
        curve.setConstant(older);
    }
}

void RecordFields::skipFloat() {
    requireReadingArchive(ar_);
    (void)ar_.readFloat();
}

void RecordFields::skipInt32() {
    requireReadingArchive(ar_);
    (void)ar_.readInt32();
}

void RecordFields::skipCurve() {
    requireReadingArchive(ar_);
    // The qualification is needed because the member of the same name hides the free function.
    qndl::skipCurve(ar_);
}

bool RecordFields::checkedField(float& value, bool (*valid)(float), int number) {
    // Unlike transferCheckedFloat, this leaves a refused value in the field when reading.
    field(value);
    return checkSubRecordValue(ar_, valid(value), number);
}

}  // namespace qndl
