// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/instrument/instrument_sub_records.h"

#include "formats/records/curve_record.h"
#include "formats/instrument/instrument_record_io.h"
#include "formats/records/record_io.h"

namespace qndl {

namespace {

// Transfers the string counts, the curve set with its surface, and the sub-models of an
// instrument, each as a record with its own version. The read functions require a reading archive
// and then call the serialise function of the same record, which holds the layout for both
// directions. Old versions are converted on the way in: missing fields get constants, and curves
// are built from stored numbers through the checked builders. Records nest, so a curve set
// contains a surface and the sub-model list contains sub-models, and an error in an inner one
// shows up in the shared archive.
constexpr size_t kNoteCount = 128;

void setSevenPointStringCurve(InterpolatedData& curve) {
    // Keys and values pair up by position: note 21 gets 5, the peak of 11 is at note 72, and note
    // 108 gets 1. Versions 0 to 3 all end up with this curve.
    curve.setFloatPoints({21, 48, 60, 72, 84, 96, 108}, {5, 7, 9, 11, 9, 6, 1});
}

// Versions 0..2 of the string-count record, after the two notes.
void readOldStringCounts(NoteStringCounts& c, Archive& ar, uint32_t firstTwo, uint32_t firstThree) {
    c.stringCounts.resize(kNoteCount);
    // With firstTwo 30 and firstThree 50, notes 0 to 29 get one string, 30 to 49 two and 50 to 127
    // three. If firstThree is not above firstTwo, no note gets two.
    for (uint32_t n = 0; n < kNoteCount; ++n) c.stringCounts[n] = n < firstTwo ? 1 : n < firstThree ? 2 : 3;
    c.curve1.setConstant(1.0f);
    std::vector<int32_t> ignoredInts;
    ar.readIntVector(ignoredInts);
    skipFloatVectors(ar, 1);
    setSevenPointStringCurve(c.curve2);
    transferFloats(ar, {&c.scalar1, &c.scalar2});
    const float y0 = ar.readFloat();
    const float y1 = ar.readFloat();
    InterpolatedData line;
    line.setLine(21.0f, 108.0f, y0, y1);
    // The line is built in a local curve, so a bad one leaves curve3 as it was. The error stays in
    // the archive, where the caller finds it.
    if (checkBuiltCurve(ar, line, 135)) c.curve3 = line;
}

}  // namespace

void readNoteStringCounts(NoteStringCounts& counts, Archive& ar) {
    requireReadingArchive(ar);
    serializeNoteStringCounts(counts, ar);
}

void serializeNoteStringCounts(NoteStringCounts& c, Archive& ar) {
    uint32_t version = 0;
    if (!openRecord(ar, kNoteStringCountsVersion, version)) return;
    // Writing uses version 4, so this branch with its plain reads is entered for old records only.
    if (version <= 3) {
        const uint32_t firstTwo = ar.readUInt32();
        const uint32_t firstThree = ar.readUInt32();
        if (ar.hasError()) return;
        // Added after the error test so that a failed read leaves no note. readOldStringCurve
        // casts the value back to unsigned. Version 4 leaves no note.
        ar.addNote(kThreeStringNote, static_cast<int32_t>(firstThree));
        if (version <= 2) readOldStringCounts(c, ar, firstTwo, firstThree);
    }
    // Version 3 passes through both blocks: it stores the two notes and the full counts as well.
    if (version >= 3) {
        ar.serializeIntVector(c.stringCounts);
        if (!checkRecordValue(ar, c.stringCounts.size() == kNoteCount, 134)) return;
        serializeCurve(ar, c.curve1);
        if (version == 3) {
            // The stored curve is not used, but it must be read past to reach the scalars.
            skipCurve(ar);
            setSevenPointStringCurve(c.curve2);
        } else {
            serializeCurve(ar, c.curve2);
        }
        transferFloats(ar, {&c.scalar1, &c.scalar2});
        serializeCurve(ar, c.curve3);
    }
    // readOldStringCounts returns nothing, so its failures are caught here, before the closing
    // fields are read.
    if (ar.hasError()) return;
    transferInt32(ar, c.useScalar3);
    // Versions 0 and 1 end after useScalar3.
    if (version <= 1)
        c.scalar3 = 1.0f;
    else
        transferFloat(ar, c.scalar3);
}

void readInstrumentCurveSet(InstrumentCurveSet& set, Archive& ar) {
    requireReadingArchive(ar);
    serializeInstrumentCurveSet(set, ar);
}

void serializeInstrumentCurveSet(InstrumentCurveSet& s, Archive& ar) {
    uint32_t version = 0;
    if (!openRecord(ar, kInstrumentCurveSetVersion, version)) return;
    transferFloats(ar, {&s.a, &s.b});
    if (version <= 1) {
        // Old sets store a number for the fourth curve only; the first three become the constant
        // 1.
        for (int i = 0; i < 3; ++i) s.curves1to4[i].setConstant(1.0f);
        const float c = ar.readFloat();
        if (!buildConstantCurve(ar, s.curves1to4[3], {c}, 41)) return;
    } else {
        for (InterpolatedData& curve : s.curves1to4) serializeCurve(ar, curve);
    }
    // When stored, the surface opens with a version of its own, separate from the version of the
    // set.
    if (version <= 2)
        s.surface.setConstant(0.0f);
    else
        serializeInterpolatedSurface(s.surface, ar);
    if (version <= 3) {
        const float defaults[4] = {0.31f, 0.11f, 0.4f, -3.0f};
        for (int i = 0; i < 4; ++i) s.curves5to8[i].setConstant(defaults[i]);
    } else {
        for (InterpolatedData& curve : s.curves5to8) serializeCurve(ar, curve);
    }
    // Both vectors follow in every version, so each branch above has to consume exactly its own
    // fields.
    ar.serializeFloatVector(s.vector1);
    ar.serializeFloatVector(s.vector2);
}

void readInterpolatedSurface(InterpolatedSurfaceData& surface, Archive& ar) {
    requireReadingArchive(ar);
    serializeInterpolatedSurface(surface, ar);
}

void serializeInterpolatedSurface(InterpolatedSurfaceData& surface, Archive& ar) {
    uint32_t version = 0;
    if (!openRecord(ar, kInterpolatedSurfaceVersion, version)) return;
    // Writing stores version 1, so this can only refuse a record being read.
    if (!checkRecordValue(ar, version != 0, 43)) return;
    ar.serializeFloatVector(surface.keys);
    serializeCurveList(ar, surface.curves);
}

namespace {

// Shared by curve2 of every old sub-model and by curve4 of version 2.
const std::vector<float> kLidKeys = {0.0f, 0.5f, 1.0f};

// Versions 0..2 of the sub-model record, after the version.
void readOldSubModel(InstrumentSubModel& m, Archive& ar, uint32_t version) {
    // Must run first: the reads below replace only some of the fields. Curve 5, for one, is not
    // stored in these versions, yet serializeInstrumentSubModel checks it afterwards.
    m.setDefaults();
    std::vector<int32_t> keys;
    std::vector<std::vector<float>> valueLists;
    ar.readIntVector(keys);
    ar.readFloatVectorList(valueLists);
    if (!checkRecordValue(ar, valueLists.size() >= 2, 505)) return;
    // Entry 1 supplies the values, while entry 0 is read and dropped.
    if (!buildCurveIntPoints(ar, m.curve1, keys, valueLists[1], 506)) return;
    m.integer1 = 0;
    std::vector<float> lidValues = {1.5f, 1.0f, 0.8f};
    // Versions 0 and 1 keep the three fixed values, which puts 1.0 at key 0.5; version 2
    // overwrites them with the stored vector.
    if (version == 2) ar.readFloatVector(lidValues);
    // Stricter than buildCurvePoints, which would also take six values as two per key. Exactly
    // three keeps the curve at one value per key.
    if (!checkRecordValue(ar, lidValues.size() == kLidKeys.size(), 509)) return;
    if (!buildCurvePoints(ar, m.curve2, kLidKeys, lidValues, 509)) return;
    for (std::vector<float>* v : {&m.vector3, &m.vector4, &m.vector5, &m.vector6}) ar.readFloatVector(*v);
    std::vector<float> values;
    ar.readFloatVector(values);
    if (!buildConstantCurve(ar, m.curve3, values, 506)) return;
    ar.readFloatVector(values);
    // The stored vector has two meanings: in version 2 its values are spread over the three lid
    // keys, before that they form one constant vector.
    const bool built = version == 2 ? buildCurvePoints(ar, m.curve4, kLidKeys, values, 506)
                                    : buildConstantCurve(ar, m.curve4, values, 506);
    if (!built) return;
    m.scalar7 = 1000.0f;
    m.scalar8 = 200.0f;
    m.scalar9 = 2000.0f;
    m.vector8 = {-5.0f, 5.0f};
    m.integer3 = 1;
}

void transferCurrentSubModel(InstrumentSubModel& m, Archive& ar) {
    serializeCurve(ar, m.curve1);
    ar.serializeFloatVector(m.vector2);
    transferFloats(ar, {&m.scalar1, &m.scalar2, &m.scalar3, &m.scalar4, &m.scalar5, &m.scalar6});
    ar.serializeFloatVector(m.vector1);
    transferInt32(ar, m.integer1);
    if (!checkRecordValue(ar, m.integer1 <= 1, 497)) return;
    serializeCurve(ar, m.curve2);
    // Old records meet the same rule through the size test on lidValues.
    if (!checkRecordValue(ar, m.curve2.dimension == 1, 532)) return;
    for (std::vector<float>* v : {&m.vector3, &m.vector4, &m.vector5, &m.vector6}) ar.serializeFloatVector(*v);
    for (InterpolatedData* c : {&m.curve3, &m.curve4, &m.curve5, &m.curve6, &m.curve7}) serializeCurve(ar, *c);
    transferInt32(ar, m.integer2);
    ar.serializeFloatVector(m.vector7);
    transferFloats(ar, {&m.scalar7, &m.scalar8, &m.scalar9});
    ar.serializeFloatVector(m.vector8);
    transferInt32(ar, m.integer3);
}

}  // namespace

void readInstrumentSubModel(InstrumentSubModel& model, Archive& ar) {
    requireReadingArchive(ar);
    serializeInstrumentSubModel(model, ar);
}

void serializeInstrumentSubModel(InstrumentSubModel& m, Archive& ar) {
    uint32_t version = 0;
    if (!openRecord(ar, kInstrumentSubModelVersion, version)) return;
    if (version <= 2)
        readOldSubModel(m, ar, version);
    else
        transferCurrentSubModel(m, ar);
    // Checked after either layout, so curve 5 of an old record, which comes from the defaults, has
    // to satisfy it too.
    if (!checkRecordValue(ar, m.curve5.dimension == 3, 550)) return;
    static_cast<void>(checkRecordValue(ar, m.curve5.keys.size() == 3, 551));  // the last check
}

void readInstrumentSubModelList(Archive& ar, std::vector<InstrumentSubModel>& list) {
    requireReadingArchive(ar);
    serializeInstrumentSubModelList(ar, list);
}

void serializeInstrumentSubModelList(Archive& ar, std::vector<InstrumentSubModel>& list) {
    // The list has no version of its own, but each element is a complete sub-model record that
    // starts with one.
    serializeRecordList(ar, list, [](Archive& a, InstrumentSubModel& m) { serializeInstrumentSubModel(m, a); });
}

void readInstrumentSubModels(std::vector<InstrumentSubModel>& list, Archive& ar) {
    requireReadingArchive(ar);
    serializeInstrumentSubModels(list, ar);
}

void serializeInstrumentSubModels(std::vector<InstrumentSubModel>& list, Archive& ar) {
    uint32_t version = 0;
    if (!openRecord(ar, kInstrumentSubModelListVersion, version)) return;
    serializeInstrumentSubModelList(ar, list);
    // The count is tested once the list has been read: four sub-models pass, while five record the
    // error and leave the list empty.
    if (ar.isReading() && !checkRecordValue(ar, list.size() <= kMaxInstrumentSubModels, kTooManySubModelsCheck))
        list.clear();
}

}  // namespace qndl
