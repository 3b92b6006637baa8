// SPDX-License-Identifier: GPL-3.0-or-later
// What every record of the preset archive shares: its leading version, the
// version error, value checks and two-way scalar fields.
//
// Each record begins with its own uint32 version, compared unsigned. A
// version above the newest the reader knows is a version error: the note
// "VERSION_ERROR" (value 0) and the error "Upgrade your version of Sonavire
// LUMO!"; nothing more of the record is read, though readers go on
// assigning the zeros that a failed archive yields to their scalar fields.
// A failed value check records "Corrupt Archive err#<unit>:<number>".
#pragma once

#include "bas/archive.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qndl {

inline constexpr const char* kVersionErrorNote = "VERSION_ERROR";
inline constexpr const char* kUpgradeErrorText = "Upgrade your version of Sonavire LUMO!";
// Unit name of the value checks of every record of the archives (the
// user-values record, its sub-records and the instrument-data records).
inline constexpr const char* kRecordCheckUnit = "dorevuv";

void raiseVersionError(Archive& ar);

// Reads the version into `version` (0 once the archive holds an error).
// Returns false when it raised the version error.
[[nodiscard]] bool readRecordVersion(Archive& ar, uint32_t newest, uint32_t& version);

// Writing: writes `newest` and sets version to it. Reading: as
// readRecordVersion.
[[nodiscard]] bool serializeRecordVersion(Archive& ar, uint32_t newest, uint32_t& version);

// The opening of a record that stops at the first error: the version as
// serializeRecordVersion, true only when the archive then holds no error
// (neither a version error nor an earlier one).
[[nodiscard]] bool openRecord(Archive& ar, uint32_t newest, uint32_t& version);

// The read-only operations take a reading archive (broken invariant
// otherwise).
void requireReadingArchive(const Archive& ar);

// Scalar fields. Reading always assigns (0 once the archive holds an
// error); writing writes the value.
void transferInt32(Archive& ar, int32_t& value);
void transferFloat(Archive& ar, float& value);

// Checked fields of the sub-records. Writing writes the value and then
// checks it; reading checks the stored value and takes it over only when it
// passes. A failed check records dorevuv:<number> and gives false.
bool transferCheckedInt32(Archive& ar, int32_t& value, bool (*valid)(int32_t), int number);
[[nodiscard]] bool transferCheckedFloat(Archive& ar, float& value, bool (*valid)(float), int number);
// A value vector that must hold exactly `size` values.
[[nodiscard]] bool transferFixedFloatVector(Archive& ar, std::vector<float>& values, size_t size, int number);

// Records "Corrupt Archive err#dorevuv:<number>" unless ok (nothing new
// when the archive already holds an error); returns ok.
[[nodiscard]] bool checkSubRecordValue(Archive& ar, bool ok, int number);
// The same, true only when ok and the archive holds no error, so that a
// reader can stop on false.
[[nodiscard]] bool checkRecordValue(Archive& ar, bool ok, int number);

// A list of sub-records: uint32 count (at most 1,000,000), then the
// records. Writing stops after the record during which the archive first
// holds an error. Reading does nothing once the archive holds an error,
// leaves the list as it was on a bad count, grows it only as records
// arrive (a count alone claims room for 64 at most) and empties it when a
// record fails.
template <class T, class SerializeOne>
void serializeRecordList(Archive& ar, std::vector<T>& list, SerializeOne serializeOne) {
    if (!ar.isReading()) {
        ar.writeUInt32(static_cast<uint32_t>(list.size()));
        for (T& element : list) {
            if (ar.hasError()) {
                return;
            }
            serializeOne(ar, element);
        }
        return;
    }
    if (ar.hasError()) {
        return;
    }
    const uint32_t count = ar.readUInt32();
    if (ar.hasError()) {
        return;
    }
    if (count > Archive::kMaxCount) {
        ar.setCorrupt(kArchiveCheckUnit, kCountLimitCheck);
        return;
    }
    std::vector<T> read;
    read.reserve(count < 64 ? count : 64);
    for (uint32_t i = 0; i < count; ++i) {
        read.emplace_back();
        serializeOne(ar, read.back());
        if (ar.hasError()) {
            list.clear();
            return;
        }
    }
    list.swap(read);
}

}  // namespace qndl
