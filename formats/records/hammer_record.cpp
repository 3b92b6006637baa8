// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/hammer_record.h"

#include "formats/records/curve_record.h"
#include "formats/records/note_profile_record.h"
#include "formats/records/random_range_record.h"
#include "formats/records/record_io.h"

namespace qndl {

namespace {

// Carries the hammer values through one function for both directions, so reader and writer cannot
// drift apart in field order. Fields that an old version lacks are filled with defaults. The
// branches test the version alone, so writing relies on serializeRecordVersion to set it to the
// current one.
constexpr int kProfileSizeCheck = 1096;
constexpr float kOldRangeLow = 0.7f;
constexpr float kOldRangeHigh = 1.3f;

// Soft Level from the quantity x that versions 0 to 2 stored.
float softLevelFromOldValue(float x) {
    // An old 0.2 becomes 0.8 * 1.25 = 1.0, an old 1.0 becomes 0.
    return (1.0f - x) * 1.25f;
}

}  // namespace

void serializeHammerRecord(Archive& ar, UserValues& values) {
    uint32_t version = 0;
    static_cast<void>(serializeRecordVersion(ar, kHammerRecordVersion, version));  // a version error stays in the archive
    transferFloat(ar, values.hammerNoise);
    transferFloat(ar, values.hammerHardnessPiano);
    transferFloat(ar, values.hammerHardnessMezzo);
    transferFloat(ar, values.hammerHardnessForte);
    transferFloat(ar, values.softLevel);
    // Limited to reading, so that writing never converts the caller's value.
    if (ar.isReading() && version <= 2) {
        values.softLevel = softLevelFromOldValue(values.softLevel);
    }
    if (!transferFixedFloatVector(ar, values.spectrumProfile, kSpectrumProfileSize, kProfileSizeCheck)) {
        // A profile of the wrong length ends the record here, and the fields below keep their
        // former values.
        return;
    }

    InterpolatedData* const fineCurves[] = {&values.hammerNoiseFine, &values.hammerHardnessPianoFine,
                                            &values.hammerHardnessMezzoFine, &values.hammerHardnessForteFine};
    if (version >= 2) {
        for (InterpolatedData* curve : fineCurves) {
            serializeCurve(ar, *curve);
        }
        serializeNoteProfileList(ar, values.profilFine);
    } else {
        for (InterpolatedData* curve : fineCurves) {
            curve->setConstant(1.0f);
        }
        clearNoteProfiles(values.profilFine);
    }

    if (version >= 3) {
        transferFloat(ar, values.strikePoint);
        serializeCurve(ar, values.strikePointFine);
    } else {
        // ProgramsSet::resolveInstrument looks for this mark and then has the instrument's
        // defaults applied.
        values.strikePoint = kStrikePointUnset;
        values.strikePointFine.setConstant(1.0f);
        ar.addNote(kNeedUpgradeNote, 0);
    }

    if (version >= 5) {
        serializeRandomRange(ar, values.strikePointRandomRange);
    } else {
        // Versions 3 and 4 come here too: their strike point is read, but the range is switched
        // off and gets fixed limits.
        values.strikePointRandomRange.enabled = 0;
        values.strikePointRandomRange.low = kOldRangeLow;
        values.strikePointRandomRange.high = kOldRangeHigh;
    }
}

void readHammerRecord(Archive& ar, UserValues& values) {
    requireReadingArchive(ar);
    serializeHammerRecord(ar, values);
}

}  // namespace qndl
