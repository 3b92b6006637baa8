// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/instrument/instrument_extras_record.h"

#include "formats/records/curve_record.h"
#include "formats/instrument/instrument_record_io.h"
#include "formats/instrument/instrument_sub_records.h"
#include "formats/records/record_io.h"

#include <cmath>
#include <complex>
#include <vector>

namespace qndl {

namespace {

constexpr uint32_t kFirstCurrentVersion = 8;

bool validNoiseLevel(float v) { return v >= 0.0f; }  // NaN fails

// Member 1: negative or NaN is refused, 0 means the default 15.
bool transferNoiseLevel(Archive& ar, float& level) {
    transferFloat(ar, level);
    if (!checkRecordValue(ar, validNoiseLevel(level), 305)) return false;
    if (ar.isReading() && level == 0.0f) level = 15.0f;
    return true;
}

bool checkPathTables(Archive& ar, const InstrumentExtras& e) {
    return checkRecordValue(
        ar, e.micPathFirst.size() == e.micPathNotes.size() && e.micPathSecond.size() == e.micPathNotes.size(), 306);
}

// Members 14 to 24, stored alike in every version.
void transferMicSetup(Archive& ar, InstrumentExtras& e) {
    transferFloat(ar, e.member14);
    ar.serializeIntVector(e.member15);
    ar.serializeFloatVector(e.member16);
    transferFloat(ar, e.member17);
    ar.serializeFloatVector(e.member18);
    ar.serializeFloatVector(e.member19);
    transferInt32(ar, e.member20);
    transferFloat(ar, e.member21);
    ar.serializeFloatVector(e.member22);
    ar.serializeFloatVector(e.member23);
    transferFloat(ar, e.member24);
}

// Members 36 to 38 as three float vectors.
void transferPathTables(Archive& ar, InstrumentExtras& e) {
    for (std::vector<float>* table : {&e.micPathNotes, &e.micPathFirst, &e.micPathSecond})
        ar.serializeFloatVector(*table);
}

void transferCurrent(Archive& ar, InstrumentExtras& e, uint32_t version) {
    transferPathTables(ar, e);
    if (!checkPathTables(ar, e)) return;
    if (!transferNoiseLevel(ar, e.member1)) return;
    ar.serializeIntVector(e.member2);
    transferFloats(ar, {&e.member3, &e.member4});
    ar.serializeFloatVector(e.member5);
    transferFloats(ar, {&e.member6, &e.member7, &e.member8, &e.member9, &e.member10});
    for (InterpolatedData* c : {&e.damperPositionCurve, &e.member12, &e.member13}) serializeCurve(ar, *c);
    transferMicSetup(ar, e);
    transferFloat(ar, e.member25);
    for (InterpolatedData* c : {&e.member26, &e.member27, &e.member28, &e.member29}) serializeCurve(ar, *c);
    ar.serializeFloatVector(e.member30);
    if (!checkRecordValue(ar, e.member30.size() == 4, 397)) return;
    for (InterpolatedData* c : {&e.member31, &e.member32, &e.member33}) serializeCurve(ar, *c);
    if (version >= 9)
        transferFloat(ar, e.member34);
    else
        e.member34 = 0.0f;
}

// Versions 0 to 6 of the old layout: the path tables as the second
// entries of three lists.
void readOldPathTables(Archive& ar, InstrumentExtras& e, uint32_t version) {
    skipFloatVectors(ar, version >= 4 ? 4 : 3);
    std::vector<std::vector<int32_t>> notes;
    std::vector<std::vector<float>> first;
    std::vector<std::vector<float>> second;
    ar.readIntVectorList(notes);
    ar.readFloatVectorList(first);
    ar.readFloatVectorList(second);
    skipFloatVectorLists(ar, 2);
    skipFloats(ar, 1);
    if (!checkRecordValue(ar, notes.size() >= 2 && first.size() >= 2 && second.size() >= 2, 307)) return;
    e.micPathNotes.assign(notes[1].begin(), notes[1].end());
    e.micPathFirst = first[1];
    e.micPathSecond = second[1];
}

void setOldDefaults2to10(InstrumentExtras& e) {
    e.member2 = {1, 2, 3, 5, 7};
    e.member3 = 5000.0f;
    e.member4 = 0.1f;
    e.member5 = {1.0f, 1.0f};
    e.member6 = 0.002f;
    e.member7 = 880.0f * std::pow(2.0f, 1.0f / 6.0f);
    e.member8 = 1.003f;
    e.member9 = 2.0f;
    e.member10 = 1.0f;
}

void setOldDefaults27to34(InstrumentExtras& e) {
    e.member27.setConstant(1.0f);
    e.member28.setConstant(-6.0f);
    e.member29.setConstant(10000.0f);
    e.member30 = {25.0f, 75.0f, 0.0f, 900.0f};
    e.member31.setConstant(0.0f);
    e.member32.setConstant(0.0f);
    e.member33.setConstant(1.0f);
    e.member34 = 0.0f;
}

// The old layout: member 26 from the stored level and the first
// three-string note.
bool readOldStringCurve(Archive& ar, InstrumentExtras& e) {
    const float p = ar.readFloat();
    if (ar.hasError()) return false;
    if (!checkRecordValue(ar, ar.hasNote(kThreeStringNote), 378)) return false;
    const uint32_t z = static_cast<uint32_t>(ar.getNote(kThreeStringNote));
    if (!checkRecordValue(ar, z != 0, 379)) return false;
    const float zf = static_cast<float>(z);
    const float below = static_cast<float>(z - 1u);
    const std::vector<float> keys = {21.0f, below, zf};
    const std::vector<float> values = {p * (1.0f - 10.5f / zf), p * (1.0f - 0.5f * below / zf), 0.0f};
    InterpolatedData curve;
    if (!buildCurvePoints(ar, curve, keys, values, 308)) return false;
    e.member26 = curve;
    return true;
}

void readOld(Archive& ar, InstrumentExtras& e, uint32_t version) {
    if (version == 7)
        transferPathTables(ar, e);
    else
        readOldPathTables(ar, e, version);
    if (!checkPathTables(ar, e)) return;
    std::vector<int32_t> ignoredInts;
    ar.readInt32();
    skipFloats(ar, 2);
    ar.readIntVector(ignoredInts);
    if (version >= 6) {
        if (!transferNoiseLevel(ar, e.member1)) return;
    } else {
        e.member1 = 15.0f;
    }
    setOldDefaults2to10(e);
    skipFloats(ar, 1);
    const float damper = ar.readFloat();
    skipFloats(ar, 1);
    if (!buildConstantCurve(ar, e.damperPositionCurve, {damper}, 308)) return;
    e.member13.setConstant(1.0f);
    if (version >= 5) {
        skipFloatVectors(ar, 1);
        const float level = ar.readFloat();
        skipFloats(ar, 1);
        if (!buildConstantCurve(ar, e.member12, {level}, 308)) return;
    } else {
        e.member12.setConstant(10000.0f);
    }
    skipFloats(ar, 3);
    transferMicSetup(ar, e);
    if (version >= 2)
        e.member25 = ar.readFloat();
    else
        e.member25 = e.member24;
    if (!readOldStringCurve(ar, e)) return;
    setOldDefaults27to34(e);
    if (version >= 3 && version <= 6) skipFloats(ar, 3);
    std::vector<std::complex<float>> ignoredComplex;
    for (int i = 0; i < 2; ++i) {
        skipFloatVectors(ar, 2);
        ar.readComplexList(ignoredComplex);
    }
}

}  // namespace

void readInstrumentExtras(InstrumentExtras& extras, Archive& ar) {
    requireReadingArchive(ar);
    serializeInstrumentExtras(extras, ar);
}

void serializeInstrumentExtras(InstrumentExtras& e, Archive& ar) {
    uint32_t version = 0;
    if (!openRecord(ar, kInstrumentExtrasVersion, version)) return;
    transferFloat(ar, e.lastDamperNote);
    if (version >= kFirstCurrentVersion)
        transferCurrent(ar, e, version);
    else
        readOld(ar, e, version);
}

}  // namespace qndl
