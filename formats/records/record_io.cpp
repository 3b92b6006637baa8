// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/record_io.h"

#include "bas/notices.h"

namespace qndl {

// Moves versions, scalars and float vectors between memory and an archive, in whichever direction
// the archive runs. Records open with the version helpers, then pass their fields through the
// transfer functions; the checked ones report through checkSubRecordValue. Failures are kept in
// the archive, so a caller that ignores a returned bool can still find them there later.
void raiseVersionError(Archive& ar) {
    ar.addNote(kVersionErrorNote, 0);
    ar.setError(kUpgradeErrorText);
}

bool readRecordVersion(Archive& ar, uint32_t newest, uint32_t& version) {
    version = ar.readUInt32();
    // With newest 3, a stored 3 passes and a stored 4 raises the error. An archive that had
    // already failed gives true here, so a caller that must stop then needs openRecord.
    if (!ar.hasError() && version > newest) {
        raiseVersionError(ar);
        return false;
    }
    return true;
}

bool serializeRecordVersion(Archive& ar, uint32_t newest, uint32_t& version) {
    if (ar.isReading()) {
        return readRecordVersion(ar, newest, version);
    }
    version = newest;
    ar.writeUInt32(newest);
    return true;
}

bool openRecord(Archive& ar, uint32_t newest, uint32_t& version) {
    return serializeRecordVersion(ar, newest, version) && !ar.hasError();
}

void requireReadingArchive(const Archive& ar) {
    QNDL_ASSERT(ar.isReading());
}

void transferInt32(Archive& ar, int32_t& value) {
    if (ar.isReading()) {
        value = ar.readInt32();
    } else {
        ar.writeInt32(value);
    }
}

void transferFloat(Archive& ar, float& value) {
    if (ar.isReading()) {
        value = ar.readFloat();
    } else {
        ar.writeFloat(value);
    }
}

namespace {

template <class T, class Read, class Write>
bool transferChecked(Archive& ar, T& value, bool (*valid)(T), int number, Read read, Write write) {
    if (!ar.isReading()) {
        write(value);
        return checkSubRecordValue(ar, valid(value), number);
    }
    // The stored value waits in a local, so a refused one leaves the field as it was. On a failed
    // archive the 0 that was read is checked like any other: a range of 1 to 4 refuses it, a 0 or
    // 1 switch takes it over.
    const T stored = read();
    if (!checkSubRecordValue(ar, valid(stored), number)) {
        return false;
    }
    value = stored;
    return true;
}

}  // namespace

bool transferCheckedInt32(Archive& ar, int32_t& value, bool (*valid)(int32_t), int number) {
    return transferChecked(
        ar, value, valid, number, [&ar] { return ar.readInt32(); }, [&ar](int32_t v) { ar.writeInt32(v); });
}

bool transferCheckedFloat(Archive& ar, float& value, bool (*valid)(float), int number) {
    return transferChecked(
        ar, value, valid, number, [&ar] { return ar.readFloat(); }, [&ar](float v) { ar.writeFloat(v); });
}

bool transferFixedFloatVector(Archive& ar, std::vector<float>& values, size_t size, int number) {
    if (!ar.isReading()) {
        ar.writeFloatVector(values);
        return checkSubRecordValue(ar, values.size() == size, number);
    }
    // Reading into a copy protects the caller's vector from a wrong size. As the copy starts with
    // the present values, a read that leaves it untouched is judged by the present size.
    std::vector<float> stored = values;
    ar.readFloatVector(stored);
    if (!checkSubRecordValue(ar, stored.size() == size, number)) {
        return false;
    }
    values.swap(stored);
    return true;
}

bool checkSubRecordValue(Archive& ar, bool ok, int number) {
    if (!ok) {
        ar.setCorrupt(kRecordCheckUnit, number);
    }
    return ok;
}

bool checkRecordValue(Archive& ar, bool ok, int number) {
    return checkSubRecordValue(ar, ok, number) && !ar.hasError();
}

}  // namespace qndl
