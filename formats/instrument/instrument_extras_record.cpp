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

// Moves one InstrumentExtras block between memory and its versioned record.
// serializeInstrumentExtras opens the record, transfers lastDamperNote, which both layouts store
// first, and then branches on the version: from 8 on transferCurrent works in the archive's
// direction, below that readOld converts. The old path mixes stored numbers, values read only to
// move past them, and fixed defaults. It also needs the kThreeStringNote note, so that note must
// be in the archive before an old record is read. A failed check stops the transfer and leaves the
// block partly filled.
constexpr uint32_t kFirstCurrentVersion = 8;

bool validNoiseLevel(float v) { return v >= 0.0f; }  // NaN fails

// Member 1: negative or NaN is refused, 0 means the default 15.
bool transferNoiseLevel(Archive& ar, float& level) {
    transferFloat(ar, level);
    if (!checkRecordValue(ar, validNoiseLevel(level), 305)) return false;
    // Replaced on reading only: a level of 0 in memory is written as 0 and becomes 15 when it is
    // read back.
    if (ar.isReading() && level == 0.0f) level = 15.0f;
    return true;
}

bool checkPathTables(Archive& ar, const InstrumentExtras& e) {
    // Both tables are compared with the notes table, so equal lengths of all three follow. Three
    // empty tables pass.
    return checkRecordValue(
        ar, e.micPathFirst.size() == e.micPathNotes.size() && e.micPathSecond.size() == e.micPathNotes.size(), 306);
}

// Members 14 to 24, stored alike in every version.
void transferMicSetup(Archive& ar, InstrumentExtras& e) {
    // The call order is the stored order, since no field carries a tag. Old records use this
    // function too, and readOld relies on pedalSmoothingTime being filled here.
    transferFloat(ar, e.reverbEarlyGain);
    ar.serializeIntVector(e.sympatheticKeys);
    ar.serializeFloatVector(e.sympatheticValues);
    transferFloat(ar, e.reverbSpreadBase);
    ar.serializeFloatVector(e.reverbEarlyReflectionsFirst);
    ar.serializeFloatVector(e.reverbEarlyReflectionsSecond);
    transferInt32(ar, e.reverbLevelConstant);
    transferFloat(ar, e.reverbTimeExponent);
    ar.serializeFloatVector(e.reverbCombDelaysFirst);
    ar.serializeFloatVector(e.reverbCombDelaysSecond);
    transferFloat(ar, e.pedalSmoothingTime);
}

// Members 36 to 38 as three float vectors.
void transferPathTables(Archive& ar, InstrumentExtras& e) {
    for (std::vector<float>* table : {&e.micPathNotes, &e.micPathFirst, &e.micPathSecond})
        ar.serializeFloatVector(*table);
}

void transferCurrent(Archive& ar, InstrumentExtras& e, uint32_t version) {
    transferPathTables(ar, e);
    // Nothing after the tables is transferred when their lengths differ, so the later members keep
    // the values they had.
    if (!checkPathTables(ar, e)) return;
    if (!transferNoiseLevel(ar, e.member1)) return;
    ar.serializeIntVector(e.resonancePartials);
    transferFloats(ar, {&e.resonanceUpperFrequency, &e.resonanceGainNorm});
    ar.serializeFloatVector(e.pedalNoiseLevels);
    transferFloats(ar, {&e.pedalNoiseTime, &e.duplexThresholdFrequency, &e.duplexFrequencyFactor, &e.duplexDecayFactor,
                        &e.duplexInputGain});
    for (InterpolatedData* c : {&e.damperPositionCurve, &e.releaseDampingCutoffCurve, &e.releaseDampingScaleCurve})
        serializeCurve(ar, *c);
    transferMicSetup(ar, e);
    transferFloat(ar, e.muteFactor);
    for (InterpolatedData* c :
         {&e.pitchGlideAmountCurve, &e.pitchGlideTimeCurve, &e.feltNoiseShelfGainCurve, &e.feltNoiseShelfCornerCurve})
        serializeCurve(ar, *c);
    ar.serializeFloatVector(e.releaseTimePolynomial);
    if (!checkRecordValue(ar, e.releaseTimePolynomial.size() == 4, 397)) return;
    for (InterpolatedData* c : {&e.feltNoiseKneeCurve, &e.directSplitCurve, &e.releasePitchRatioCurve})
        serializeCurve(ar, *c);
    // A version 8 record ends before this float; reading one anyway would consume bytes that
    // belong to whatever follows the record.
    if (version >= 9)
        transferFloat(ar, e.tremoloShape);
    else
        e.tremoloShape = 0.0f;
}

// Versions 0 to 6 of the old layout: the path tables as the second
// entries of three lists.
void readOldPathTables(Archive& ar, InstrumentExtras& e, uint32_t version) {
    // Versions 4 to 6 store one vector more than 0 to 3. The count must be exact, because nothing
    // marks where the lists after them begin.
    skipFloatVectors(ar, version >= 4 ? 4 : 3);
    std::vector<std::vector<int32_t>> notes;
    std::vector<std::vector<float>> first;
    std::vector<std::vector<float>> second;
    ar.readIntVectorList(notes);
    ar.readFloatVectorList(first);
    ar.readFloatVectorList(second);
    skipFloatVectorLists(ar, 2);
    skipFloats(ar, 1);
    // Only entry 1 of each list is kept, so each needs at least two entries; entry 0 is dropped.
    if (!checkRecordValue(ar, notes.size() >= 2 && first.size() >= 2 && second.size() >= 2, 307)) return;
    // The notes are integers in this layout but floats in the block, so the range is assigned
    // element by element with a conversion.
    e.micPathNotes.assign(notes[1].begin(), notes[1].end());
    e.micPathFirst = first[1];
    e.micPathSecond = second[1];
}

void setOldDefaults2to10(InstrumentExtras& e) {
    e.resonancePartials = {1, 2, 3, 5, 7};
    e.resonanceUpperFrequency = 5000.0f;
    e.resonanceGainNorm = 0.1f;
    e.pedalNoiseLevels = {1.0f, 1.0f};
    e.pedalNoiseTime = 0.002f;
    // A factor of 2^(1/6) is two equal-tempered semitones, which gives about 987.8.
    e.duplexThresholdFrequency = 880.0f * std::pow(2.0f, 1.0f / 6.0f);
    e.duplexFrequencyFactor = 1.003f;
    e.duplexDecayFactor = 2.0f;
    e.duplexInputGain = 1.0f;
}

void setOldDefaults27to34(InstrumentExtras& e) {
    e.pitchGlideTimeCurve.setConstant(1.0f);
    e.feltNoiseShelfGainCurve.setConstant(-6.0f);
    e.feltNoiseShelfCornerCurve.setConstant(10000.0f);
    // Four values, as the size check in transferCurrent demands when the converted block is
    // written again.
    e.releaseTimePolynomial = {25.0f, 75.0f, 0.0f, 900.0f};
    e.feltNoiseKneeCurve.setConstant(0.0f);
    e.directSplitCurve.setConstant(0.0f);
    e.releasePitchRatioCurve.setConstant(1.0f);
    e.tremoloShape = 0.0f;
}

// The old layout: member 26 from the stored level and the first
// three-string note.
bool readOldStringCurve(Archive& ar, InstrumentExtras& e) {
    const float p = ar.readFloat();
    if (ar.hasError()) return false;
    if (!checkRecordValue(ar, ar.hasNote(kThreeStringNote), 378)) return false;
    // The string-count reader stored an unsigned note number as int32; the cast turns it back.
    const uint32_t z = static_cast<uint32_t>(ar.getNote(kThreeStringNote));
    // Zero must be refused here, before the divisions by zf and before z - 1u, which would wrap
    // around.
    if (!checkRecordValue(ar, z != 0, 379)) return false;
    const float zf = static_cast<float>(z);
    const float below = static_cast<float>(z - 1u);
    const std::vector<float> keys = {21.0f, below, zf};
    // The first two values follow p * (1 - 0.5 * key / z), with 10.5 being half of key 21; the
    // curve then drops to 0 at z. With p = 2 and z = 42 the keys 21, 41, 42 get 1.5, about 1.024
    // and 0.
    const std::vector<float> values = {p * (1.0f - 10.5f / zf), p * (1.0f - 0.5f * below / zf), 0.0f};
    InterpolatedData curve;
    if (!buildCurvePoints(ar, curve, keys, values, 308)) return false;
    e.pitchGlideAmountCurve = curve;
    return true;
}

void readOld(Archive& ar, InstrumentExtras& e, uint32_t version) {
    // Version 7 already stores the tables in the current form, while the rest of its fields still
    // follow the old layout.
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
        // The same level that transferNoiseLevel puts in place of a stored 0.
        e.member1 = 15.0f;
    }
    setOldDefaults2to10(e);
    skipFloats(ar, 1);
    const float damper = ar.readFloat();
    skipFloats(ar, 1);
    // The one stored number becomes a curve with the same value at every key.
    if (!buildConstantCurve(ar, e.damperPositionCurve, {damper}, 308)) return;
    e.releaseDampingScaleCurve.setConstant(1.0f);
    if (version >= 5) {
        // The level sits between a vector and a float that are not kept, so the three reads must
        // stay in this order.
        skipFloatVectors(ar, 1);
        const float level = ar.readFloat();
        skipFloats(ar, 1);
        if (!buildConstantCurve(ar, e.releaseDampingCutoffCurve, {level}, 308)) return;
    } else {
        e.releaseDampingCutoffCurve.setConstant(10000.0f);
    }
    skipFloats(ar, 3);
    transferMicSetup(ar, e);
    // Versions 0 and 1 store no mute factor and take pedalSmoothingTime instead, so this must come
    // after transferMicSetup.
    if (version >= 2)
        e.muteFactor = ar.readFloat();
    else
        e.muteFactor = e.pedalSmoothingTime;
    if (!readOldStringCurve(ar, e)) return;
    setOldDefaults27to34(e);
    // Version 7 does not have these three floats, hence the upper bound.
    if (version >= 3 && version <= 6) skipFloats(ar, 3);
    std::vector<std::complex<float>> ignoredComplex;
    // The closing values are not kept, but reading them leaves the archive at the end of the
    // record for whatever comes next.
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
