// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/unison_record.h"

#include "formats/records/curve_record.h"
#include "formats/records/record_io.h"

namespace qndl {

// Carries the unison and direct sound values in either direction: three floats that are
// transferred for any version, then two curves that depend on it. Writing sets the version to the
// newest, so the curves are written.
void serializeUnisonRecord(Archive& ar, UserValues& values) {
    uint32_t version = 0;
    static_cast<void>(serializeRecordVersion(ar, kUnisonRecordVersion, version));  // a version error stays in the archive
    transferFloat(ar, values.unisonWidth);
    transferFloat(ar, values.unisonExtra);
    transferFloat(ar, values.directSoundDuration);
    // Version 1 consumes nothing more and gets constant curves, as does an archive that had
    // already failed, whose version reads as 0.
    if (version >= 2) {
        serializeCurve(ar, values.unisonFine);
        serializeCurve(ar, values.directSoundFine);
    } else {
        values.unisonFine.setConstant(1.0f);
        values.directSoundFine.setConstant(1.0f);
    }
}

void readUnisonRecord(Archive& ar, UserValues& values) {
    requireReadingArchive(ar);
    serializeUnisonRecord(ar, values);
}

}  // namespace qndl
