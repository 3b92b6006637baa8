// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/microtonal_tuning_record.h"

#include "formats/records/record_io.h"

namespace qndl {

void serializeKeyboardMappingRecord(KeyboardMapping& mapping, Archive& ar) {
    uint32_t version = 0;
    static_cast<void>(serializeRecordVersion(ar, kKeyboardMappingVersion, version));  // a version error stays in the archive
    transferFloat(ar, mapping.referenceFrequency);
    transferInt32(ar, mapping.middleNote);
    transferInt32(ar, mapping.referenceNote);
    transferInt32(ar, mapping.formalOctaveDegree);
    ar.serializeIntVector(mapping.keyMap);
    ar.serializeString(mapping.name);
}

void readKeyboardMappingRecord(KeyboardMapping& mapping, Archive& ar) {
    requireReadingArchive(ar);
    serializeKeyboardMappingRecord(mapping, ar);
}

void serializeMicrotonalTuningRecord(MicrotonalTuning& tuning, Archive& ar) {
    uint32_t version = 0;
    static_cast<void>(serializeRecordVersion(ar, kMicrotonalTuningVersion, version));  // a version error stays in the archive
    transferInt32(ar, tuning.enabled);
    if (tuning.enabled == kDefaultTuningMarker) {
        // The marker carries no tables in either direction, so a record
        // written with it reads back in step.
        if (ar.isReading()) {
            tuning.setDefault();
        }
        return;
    }
    ar.serializeString(tuning.scaleName);
    ar.serializeFloatVector(tuning.steps);
    serializeKeyboardMappingRecord(tuning.keyboardMapping, ar);
}

void readMicrotonalTuningRecord(MicrotonalTuning& tuning, Archive& ar) {
    requireReadingArchive(ar);
    serializeMicrotonalTuningRecord(tuning, ar);
}

}  // namespace qndl
