// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/string_record.h"

#include "formats/records/curve_record.h"
#include "formats/records/record_io.h"

namespace qndl {

// Carries the string values in a single pass for both directions, with the version deciding which
// later fields are present. Reading takes the version from the archive; writing sets it to the
// newest, so the curves and both clavinet values are then written.
void serializeStringRecord(Archive& ar, UserValues& values) {
    uint32_t version = 0;
    static_cast<void>(serializeRecordVersion(ar, kStringRecordVersion, version));  // a version error stays in the archive
    transferFloat(ar, values.impedance);
    transferFloat(ar, values.cutoff);
    transferFloat(ar, values.qFactor);
    InterpolatedData* const curves[] = {&values.impedanceFine, &values.cutoffFreqFine, &values.qFactorFine};
    for (InterpolatedData* curve : curves) {
        // Version 1 gives the constant to all three curves; version 2 reads them but still takes
        // 1.0 for the clavinet values below. A refused version such as 4 passes both tests, so the
        // reads go on against the failed archive.
        if (version >= 2) {
            serializeCurve(ar, *curve);
        } else {
            curve->setConstant(1.0f);
        }
    }
    if (version >= 3) {
        transferFloat(ar, values.clavinetLowMic);
        transferFloat(ar, values.clavinetHighMic);
    } else {
        values.clavinetLowMic = 1.0f;
        values.clavinetHighMic = 1.0f;
    }
}

void readStringRecord(Archive& ar, UserValues& values) {
    requireReadingArchive(ar);
    serializeStringRecord(ar, values);
}

}  // namespace qndl
