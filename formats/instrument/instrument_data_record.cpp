// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/instrument/instrument_data_record.h"

#include "bas/notices.h"
#include "formats/records/curve_record.h"
#include "formats/instrument/instrument_data_steps.h"
#include "formats/instrument/instrument_data_v2_layout.h"
#include "formats/instrument/instrument_record_io.h"
#include "formats/instrument/instrument_small_records.h"
#include "formats/instrument/instrument_sub_records.h"
#include "formats/records/note_profile_record.h"
#include "formats/records/record_io.h"

namespace qndl {

namespace {

// Moves one instrument record between memory and an archive, with the same code for reading and
// writing; the archive's direction decides which. The version is opened first and picks the
// layout: old records go to the version-2 reader, newer ones pass through head, middle, model and
// tail steps. The stream has no field names or lengths, so the order of the calls is the format
// itself. A failed check ends the sequence, and the error stays in the archive for the caller to
// test.
constexpr uint32_t kRefusedVersion = 6;
constexpr uint32_t kLastOldVersion = 7;
constexpr uint32_t kHighestCategory = 13;
constexpr uint32_t kHighestModelMode = 3;

// The order inside the braces is the stream order, so sorting or regrouping a list at a call
// changes the format.
void serializeCurves(Archive& ar, std::initializer_list<InterpolatedData*> curves) {
    for (InterpolatedData* c : curves) serializeCurve(ar, *c);
}

// Members 2 to 22 (steps up to the hammer hardness curve).
bool transferHead(Archive& ar, InstrumentData& d, uint32_t v) {
    serializeInstrumentInfo(d.info, ar);
    // The unsigned cast makes one comparison cover both ends: a category of -1 becomes 4294967295
    // and fails like 14 does. The check follows the transfer, so in writing the bad value has
    // already gone out when the archive fails.
    if (!checkRecordValue(ar, static_cast<uint32_t>(d.info.category) <= kHighestCategory, 637)) return false;
    transferInt32(ar, d.modelMode);
    if (!checkRecordValue(ar, static_cast<uint32_t>(d.modelMode) <= kHighestModelMode, 642)) return false;
    transferModelScalars(ar, d);
    ar.serializeIntVector(d.noteRange);
    ar.serializeFloatVector(d.resonanceWidths);
    ar.serializeFloatVector(d.resonanceFrequencies);
    transferEarlyScalars(ar, d);
    // Here and at the later version tests, the else branch takes nothing from the archive and sets
    // a fixed value, so a record of version 8 to 10 still fills the member.
    if (v >= 11) {
        serializeCurve(ar, d.strikePointCurve);
        ar.serializeFloatVector(d.strikePointWeights);
        // The empty test has to come first, since it guards the access to element 0.
        if (!checkRecordValue(ar, !d.strikePointWeights.empty() && isPositive(d.strikePointWeights[0]), 678))
            return false;
    } else {
        d.strikePointCurve.setConstant(0.125f);
        d.strikePointWeights = {0.4f, 2.0f, 1.0f};
    }
    serializeCurve(ar, d.hammerNoiseCurve);
    if (v >= 9)
        serializeCurve(ar, d.unisonSpreadCurve);
    else
        d.unisonSpreadCurve.setConstant(0.0f);
    if (v >= 10)
        transferFloat(ar, d.secondShelfCorner);
    else
        d.secondShelfCorner = 4500.0f;
    serializeCurves(ar, {&d.unisonWidthCurve, &d.directSoundCurve, &d.decayIncreaseCurve, &d.damperNoiseCurve,
                         &d.member21, &d.hammerHardnessCurve});
    return true;
}

// Members 23 to 53.
bool transferMiddle(Archive& ar, InstrumentData& d, uint32_t v) {
    serializeNoteProfileList(ar, d.noteProfiles);
    transferFloat(ar, d.phantomFrequencyLimit);
    serializeCurves(ar, {&d.quadraticEffectCurves[0], &d.quadraticEffectCurves[1]});
    // Both curves are transferred before their dimensions are compared. The hammer hardness curve
    // came in with the head but is checked after these two, so a record wrong in both respects
    // reports 735.
    const bool quadratic = d.quadraticEffectCurves[0].dimension == 3 && d.quadraticEffectCurves[1].dimension == 3;
    if (!checkRecordValue(ar, quadratic, 735)) return false;
    if (!checkRecordValue(ar, d.hammerHardnessCurve.dimension == 5, 736)) return false;
    ar.serializeFloatVector(d.curveSetBValues);
    serializeCurves(ar, {&d.curveSetBCurves[0], &d.curveSetBCurves[1]});
    ar.serializeFloatVector(d.curveSetAValues);
    serializeCurves(ar, {&d.curveSetACurves[0], &d.curveSetACurves[1], &d.pickupSymmetryCurve});
    transferFloat(ar, d.cutoffFactor);
    if (v >= 11)
        serializeCurve(ar, d.pickupDistanceCurve);
    else
        d.pickupDistanceCurve.setConstant(1.0f);
    transferFloats(ar, {&d.maxModeFrequency, &d.softPedalAttackGain, &d.pickupNonlinearityScale});
    serializeCurve(ar, d.volumeCurve);
    // Records up to version 10 hold one more curve here. It must be consumed although no member
    // takes it, or the two floats that follow would be read from its bytes.
    if (v <= 10) skipCurve(ar);
    transferFloats(ar, {&d.lowPassFactor, &d.releaseSoundExtra});
    serializeCurve(ar, d.velocityCurve);
    if (v >= 11)
        transferFloat(ar, d.dynamicsRatio);
    else
        d.dynamicsRatio = 3.0f;
    for (std::vector<float>* t : {&d.resonanceGainsDb, &d.softPedalPartialLevels, &d.hammerSlopeFloorKeys})
        ar.serializeFloatVector(*t);
    serializeCurves(ar, {&d.characterCurve, &d.characterBandwidthCurve, &d.characterCentreFrequencyCurve, &d.member53});
    return true;
}

// Members 54 to 73 and the nested records 105 to 115.
bool transferModelAndRecords(Archive& ar, InstrumentData& d, uint32_t v) {
    transferComplexAndTables(ar, d);
    // The current layout stores both optional vectors, hence true; the version-2 reader passes a
    // value that depends on the version.
    if (!transferInharmonicity(ar, d, true)) return false;
    transferFloat(ar, d.restrikeFadeDepth);
    serializeCurve(ar, d.lidCurve);
    if (!transferPositiveScalars(ar, d)) return false;
    transferNestedRecords(ar, d);
    serializeInstrumentSubModels(d.subModels, ar);
    serializeHeadFilterSettings(d.headFilterSettings, ar);
    for (std::vector<float>* p : {&d.stereoPositions[0], &d.stereoPositions[1], &d.monoPosition}) {
        ar.serializeFloatVector(*p);
        // A listening position is (x, y, z), or absent in old instruments.
        if (!checkRecordValue(ar, p->empty() || p->size() == 3, 905)) return false;
    }
    // Version 12 brought this block. It lies at the end of the nested records, so older records
    // simply go on to the section tables.
    if (v >= 12)
        serializeOutputProcessorSettings(d.outputProcessorSettings, ar);
    else
        d.outputProcessorSettings.setDefaults();
    // The nested serializers return nothing, so their failures are picked up here, before the tail
    // starts.
    return !ar.hasError();
}

// Members 74 to 104.
void transferTail(Archive& ar, InstrumentData& d, uint32_t v) {
    // The last argument says that member 77 is in the stream, as it is throughout this layout. No
    // result is passed on because nothing follows the tail.
    if (!transferSectionTables(ar, d, true)) return;
    serializeCurve(ar, d.quadraticEffectCurve);
    if (v >= 11)
        ar.serializeFloatVector(d.resonanceDecayFactors);
    else
        d.resonanceDecayFactors = {1.0f, 1.0f};
    transferFloat(ar, d.member97);
    transferInt32(ar, d.member98);
    ar.serializeFloatVector(d.micDistanceShelf);
    ar.serializeFloatVector(d.tremoloPhases);
    transferFloat(ar, d.restrikeTime);
    ar.serializeFloatVector(d.volumeOffsetsDb);
    ar.serializeFloatVector(d.inharmonicityTable);
    // Versions 8 to 10 differ in what they hold: this list and the unison spread curve start at 9,
    // the second shelf corner at 10.
    if (v >= 9)
        ar.serializeFloatVector(d.referenceFrequencies);
    else
        setDefaultReferenceFrequencies(d);
}

void transferCurrentLayout(Archive& ar, InstrumentData& d, uint32_t v) {
    if (!transferHead(ar, d, v)) return;
    if (!transferMiddle(ar, d, v)) return;
    if (!transferModelAndRecords(ar, d, v)) return;
    transferTail(ar, d, v);
}

}  // namespace

void readInstrumentData(InstrumentData& data, Archive& ar) {
    requireReadingArchive(ar);
    serializeInstrumentData(data, ar);
}

void serializeInstrumentData(InstrumentData& data, Archive& ar) {
    // With an archive that has already failed, the record in memory is left as it was.
    if (ar.hasError()) return;
    uint32_t version = 0;
    if (!openRecord(ar, kInstrumentDataVersion, version)) return;
    // Version 6 has to be refused before the next test, which would otherwise send it to the
    // version-2 reader with 0 to 5 and 7.
    if (!checkRecordValue(ar, version != kRefusedVersion, 628)) return;
    if (version <= kLastOldVersion) {
        readInstrumentDataV2Layout(data, ar, version);
        return;
    }
    transferCurrentLayout(ar, data, version);
}

void writeInstrumentData(const InstrumentData& data, Archive& ar) {
    QNDL_ASSERT(!ar.isReading());
    // The shared function takes a mutable record because it also reads, so the writer hands it a
    // copy and the caller's record stays untouched. The copy includes the tables and curves.
    InstrumentData copy(data);
    serializeInstrumentData(copy, ar);
}

}  // namespace qndl
