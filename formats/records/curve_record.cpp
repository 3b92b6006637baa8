// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/curve_record.h"

#include "formats/records/record_io.h"

namespace qndl {

namespace {

// Reads and writes curves, checking what comes from a file before it is kept. readCurve loads the
// vectors, fills in missing ids and lets settleCurve judge the result; a failed check marks the
// archive corrupt and empties the curve.
constexpr const char* kCurveCheckUnit = "ipdata";
constexpr int kValueCountCheck = 221;
constexpr int kIdCountCheck = 222;
constexpr int kConsistencyCheck = 193;

// Sets the dimension when the counts allow it; otherwise returns the
// number of the check that failed (0 when all is well).
int settleCurve(InterpolatedData& curve) {
    // The empty test also guards the remainder against division by zero. For 3 keys, 6 values pass
    // and 7 fail.
    if (!curve.keys.empty() && curve.values.size() % curve.keys.size() != 0) {
        return kValueCountCheck;
    }
    if (curve.ids.size() != curve.keys.size()) {
        return kIdCountCheck;
    }
    curve.updateDimension();
    return curve.isValid() ? 0 : kConsistencyCheck;
}

}  // namespace

void readCurve(Archive& ar, InterpolatedData& curve) {
    uint32_t version = 0;
    if (!ar.hasError() && !readRecordVersion(ar, kCurveRecordVersion, version)) {
        return;
    }
    ar.readFloatVector(curve.keys);
    ar.readFloatVector(curve.values);
    if (version >= 2) {
        ar.readIntVector(curve.ids);
        if (curve.ids.empty()) {
            curve.resetIds();
        }
    } else {
        curve.resetIds();
    }
    curve.logKeys = false;
    if (const int failed = settleCurve(curve)) {
        // The dimension is reset too, since settleCurve may have updated it before the last check
        // failed.
        ar.setCorrupt(kCurveCheckUnit, failed);
        curve.keys.clear();
        curve.values.clear();
        curve.ids.clear();
        curve.dimension = 0;
    }
}

void skipCurve(Archive& ar) {
    // Goes through the full reader, so a corrupt curve fails the archive even though it is
    // dropped.
    InterpolatedData dropped;
    readCurve(ar, dropped);
}

void serializeCurve(Archive& ar, InterpolatedData& curve) {
    if (ar.isReading()) {
        readCurve(ar, curve);
        return;
    }
    ar.writeUInt32(kCurveRecordVersion);
    ar.writeFloatVector(curve.keys);
    ar.writeFloatVector(curve.values);
    // Ids 1, 2, 3 for three keys go out as an empty vector, which readCurve renumbers.
    if (curve.hasSequentialIds()) {
        ar.writeIntVector({});
    } else {
        ar.writeIntVector(curve.ids);
    }
    curve.checkValid();
}

}  // namespace qndl
