// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/output_record.h"

#include "formats/records/record_io.h"

namespace qndl {

namespace {

enum : int {
    kOutputModeCheck = 1188,
    kMicPositionCheck = 1134,
    kLevelCompensationCheck = 1153,
    kDelayCompensationCheck = 1154,
    kHeadPositionCheck = 1174,
    kHeadDiameterCheck = 1175,
    kHeadAngleCheck = 1176,
};

constexpr size_t kCoordinates = 3;

// Integer checks compare unsigned, so negative values fail like large ones;
// float checks fail for NaN.
bool isOutputMode(int32_t v) { return static_cast<uint32_t>(v) - 1u < 4u; }
bool isSwitch(int32_t v) { return static_cast<uint32_t>(v) <= 1u; }
bool isHeadDiameter(float v) { return v > 0.0f && v < 10000.0f; }
bool isHeadAngle(float v) { return v > -1000.0f && v < 1000.0f; }

}  // namespace

void serializeMicrophone(Archive& ar, MicSettings& mic) {
    uint32_t version = 0;
    static_cast<void>(serializeRecordVersion(ar, kMicrophoneVersion, version));  // a version error stays in the archive
    transferInt32(ar, mic.enabled);
    if (!transferFixedFloatVector(ar, mic.position, kCoordinates, kMicPositionCheck)) {
        return;
    }
    ar.serializeFloatVector(mic.levels);
    ar.serializeFloatVector(mic.delays);
    if (ar.isReading()) {
        mic.fitOutputs(kMicOutputCount);
    }
}

void serializeMicrophones(Archive& ar, std::vector<MicSettings>& mics) {
    serializeRecordList(ar, mics, serializeMicrophone);
}

void serializeMicrophoneList(Archive& ar, UserValues& values) {
    uint32_t version = 0;
    static_cast<void>(serializeRecordVersion(ar, kMicrophoneListVersion, version));  // a version error stays in the archive
    serializeMicrophones(ar, values.mics);
    if (transferCheckedInt32(ar, values.micLevelCompensation, isSwitch, kLevelCompensationCheck)) {
        transferCheckedInt32(ar, values.micDelayCompensation, isSwitch, kDelayCompensationCheck);
    }
    // Five microphones even when the record failed, so that the values in
    // memory always hold the list the engine expects.
    if (ar.isReading()) {
        fitMicList(values.mics);
    }
}

void serializeHeadRecord(Archive& ar, UserValues& values) {
    uint32_t version = 0;
    static_cast<void>(serializeRecordVersion(ar, kHeadRecordVersion, version));  // a version error stays in the archive
    if (transferFixedFloatVector(ar, values.head, kCoordinates, kHeadPositionCheck) &&
        transferCheckedFloat(ar, values.headDiameter, isHeadDiameter, kHeadDiameterCheck)) {
        static_cast<void>(transferCheckedFloat(ar, values.headAngle, isHeadAngle, kHeadAngleCheck));  // the last field
    }
}

void serializeOutputRecord(Archive& ar, UserValues& values) {
    uint32_t version = 0;
    static_cast<void>(serializeRecordVersion(ar, kOutputRecordVersion, version));  // a version error stays in the archive
    if (!transferCheckedInt32(ar, values.outputMode, isOutputMode, kOutputModeCheck)) {
        return;
    }
    serializeMicrophoneList(ar, values);
    serializeHeadRecord(ar, values);
}

void readMicrophone(Archive& ar, MicSettings& mic) {
    requireReadingArchive(ar);
    serializeMicrophone(ar, mic);
}

void readMicrophones(Archive& ar, std::vector<MicSettings>& mics) {
    requireReadingArchive(ar);
    serializeMicrophones(ar, mics);
}

void readMicrophoneList(Archive& ar, UserValues& values) {
    requireReadingArchive(ar);
    serializeMicrophoneList(ar, values);
}

void readHeadRecord(Archive& ar, UserValues& values) {
    requireReadingArchive(ar);
    serializeHeadRecord(ar, values);
}

void readOutputRecord(Archive& ar, UserValues& values) {
    requireReadingArchive(ar);
    serializeOutputRecord(ar, values);
}

}  // namespace qndl
