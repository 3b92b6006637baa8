// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/instrument/instrument_data_v2_layout.h"

#include "formats/records/curve_record.h"
#include "formats/instrument/instrument_data_record.h"
#include "formats/instrument/instrument_data_steps.h"
#include "formats/instrument/instrument_record_io.h"
#include "formats/instrument/instrument_small_records.h"
#include "formats/instrument/instrument_sub_records.h"
#include "formats/records/record_io.h"

#include <cmath>

namespace qndl {

namespace {

// Reads a record of the old layout into the same structure that the current layout fills. Stored
// fields are taken in stream order, partly through the steps shared with the current layout, and
// members the old format lacks get fixed values in between. The functions that only set values
// consume nothing, while the order of the reading ones is the format. Several fields depend on the
// version, which runs from 0 to 7 without 6. A failed check or read stops the sequence and leaves
// the record partly filled.
constexpr int kQuadraticCount = 711;
constexpr int kQuadraticValues = 712;
constexpr int kBuiltCurve = 713;

void setDescription(InstrumentInfo& info) {
    // The reset must come first, or it would wipe the description set next.
    info.reset();
    info.description = "This is an instrument from Sonavire v2.x";
}

// The note range and members 44 and 45.
void readNoteRange(Archive& ar, InstrumentData& d, uint32_t v) {
    if (v <= 1) {
        // Versions 0 and 1 store a single float for both members: 3.0 gives frequencies {3, 3} and
        // widths {1.5, 1.5}. The note range is not stored and is fixed at 21 to 108.
        const float x = ar.readFloat();
        d.noteRange = {21, 108};
        d.resonanceFrequencies = {x, x};
        d.resonanceWidths = {x / 2.0f, x / 2.0f};
        return;
    }
    ar.readIntVector(d.noteRange);
    if (v == 2) {
        ar.readFloatVector(d.resonanceFrequencies);
        // Version 2 stores the frequencies alone, and each width is half of its frequency: {4, 10}
        // gives {2, 5}.
        d.resonanceWidths = d.resonanceFrequencies;
        for (float& value : d.resonanceWidths) value /= 2.0f;
        return;
    }
    // From version 3 both vectors are stored, widths first, as in the current layout.
    ar.readFloatVector(d.resonanceWidths);
    ar.readFloatVector(d.resonanceFrequencies);
}

// Members 12 to 24, none stored.
void setHammerDefaults(InstrumentData& d) {
    d.strikePointCurve.setConstant(0.125f);
    d.strikePointWeights = {0.4f, 2.0f, 1.0f};
    d.hammerNoiseCurve.setConstant(1.0f);
    d.unisonSpreadCurve.setConstant(0.0f);
    d.secondShelfCorner = 4500.0f;
    for (InterpolatedData* c :
         {&d.unisonWidthCurve, &d.directSoundCurve, &d.decayIncreaseCurve, &d.damperNoiseCurve, &d.member21})
        c->setConstant(1.0f);
    // Five values, to match the dimension of 5 that the current layout demands of this curve.
    d.hammerHardnessCurve.setConstantVector({-0.0078125f, 0.0f, 0.5f, 1.0f, 1.015625f});
    clearNoteProfiles(d.noteProfiles);
    d.phantomFrequencyLimit = 4000.0f;
}

// Two value vectors become the quadratic-effect curves.
bool readQuadraticEffect(Archive& ar, InstrumentData& d) {
    std::vector<float> a;
    std::vector<float> b;
    ar.readFloatVector(a);
    ar.readFloatVector(b);
    // The sizes below mean something only if both reads succeeded.
    if (ar.hasError()) return false;
    for (std::vector<float>* v : {&a, &b}) {
        // A two-value vector is widened by repeating its first value: {a, b} becomes {a, b, a}.
        // This brings it to the three values that the quadratic-effect curves need.
        if (v->size() == 2) v->push_back((*v)[0]);
    }
    if (!checkRecordValue(ar, b.size() == 3, kQuadraticCount)) return false;
    return buildConstantCurve(ar, d.quadraticEffectCurves[0], a, kQuadraticValues) &&
           buildConstantCurve(ar, d.quadraticEffectCurves[1], b, kQuadraticValues);
}

// The per-note curve sets and pickup curves, none stored.
void setPickupDefaults(InstrumentData& d) {
    d.curveSetBValues = {1000.0f};
    d.curveSetAValues = {1.0f};
    for (InterpolatedData* c : {&d.curveSetBCurves[0], &d.curveSetBCurves[1], &d.curveSetACurves[0],
                                &d.curveSetACurves[1]})
        c->setConstant(0.0f);
    d.pickupSymmetryCurve.setConstant(1.0f);
    d.cutoffFactor = 120.0f;
    d.pickupDistanceCurve.setConstant(1.0f);
}

// A curve stored as a key vector and a value vector.
bool readPointCurve(Archive& ar, InterpolatedData& curve) {
    std::vector<float> keys;
    std::vector<float> values;
    ar.readFloatVector(keys);
    ar.readFloatVector(values);
    // Checked before building, so that a broken read is not taken for a bad set of points.
    if (ar.hasError()) return false;
    return buildCurvePoints(ar, curve, keys, values, kBuiltCurve);
}

// Members 36 to 53.
bool readVolumeAndCharacter(Archive& ar, InstrumentData& d, uint32_t v) {
    if (v >= 5)
        d.maxModeFrequency = ar.readFloat();
    else
        d.maxModeFrequency = 5000.0f;
    // The shared helper follows the archive's direction, which the entry function has already
    // required to be reading.
    transferFloats(ar, {&d.softPedalAttackGain, &d.pickupNonlinearityScale});
    std::vector<int32_t> keys;
    std::vector<float> values;
    // The volume curve has integer keys, so it cannot go through readPointCurve, which reads float
    // keys.
    ar.readIntVector(keys);
    ar.readFloatVector(values);
    if (ar.hasError() || !buildCurveIntPoints(ar, d.volumeCurve, keys, values, kBuiltCurve)) return false;
    // The current layout stores these four members at this point. Here they are set without
    // touching the stream, which goes on with the three vectors below.
    d.lowPassFactor = 1.0f;
    d.releaseSoundExtra = 1.0f;
    d.velocityCurve.setConstant(0.0f);
    d.dynamicsRatio = 3.0f;
    for (std::vector<float>* t : {&d.resonanceGainsDb, &d.softPedalPartialLevels, &d.hammerSlopeFloorKeys})
        ar.readFloatVector(*t);
    // The three floats lie next to each other in the stream and must be read in this order.
    // Reading them before building any curve lets one error test cover them all.
    const float p = ar.readFloat();
    const float q = ar.readFloat();
    const float r = ar.readFloat();
    if (ar.hasError()) return false;
    if (!buildConstantCurve(ar, d.characterCurve, {p}, kBuiltCurve) ||
        !buildConstantCurve(ar, d.characterBandwidthCurve, {q}, kBuiltCurve) ||
        !buildConstantCurve(ar, d.characterCentreFrequencyCurve, {r}, kBuiltCurve))
        return false;
    if (v >= 3) return readPointCurve(ar, d.member53);
    // Versions below 3 get a fixed curve whose values are natural logarithms, so key 0 holds
    // log(500), about 6.21. A replacement must stay on that scale.
    d.member53.setFloatPoints({-6.0f, 0.0f, 4.0f}, {std::log(20000.0f), std::log(500.0f), std::log(32.0f)});
    return true;
}

// Members 54 to 73.
bool readModel(Archive& ar, InstrumentData& d, uint32_t v) {
    transferComplexAndTables(ar, d);
    // The two optional vectors are stored from version 4 on; for versions 0 to 3 the shared step
    // empties them.
    if (!transferInharmonicity(ar, d, v >= 4)) return false;
    // One stored float has no member to go to. It still has to be consumed, or the fields after it
    // would be read from the wrong place.
    skipFloats(ar, 1);
    // Equality is enough: 7 is the highest version sent here and 6 is refused earlier.
    if (v == 7) {
        d.restrikeFadeDepth = ar.readFloat();
        readCurve(ar, d.lidCurve);
    } else {
        d.restrikeFadeDepth = 6.0f;
        d.lidCurve.setConstant(0.0f);
    }
    // Another stored value without a member, this time a vector, skipped so that the positive
    // scalars line up.
    skipFloatVectors(ar, 1);
    return transferPositiveScalars(ar, d);
}

// Members 105 to 115.
void readRecordsAndOutputs(Archive& ar, InstrumentData& d, uint32_t v) {
    transferNestedRecords(ar, d);
    // The reset comes before the read because a version 2 or later record fills just the first
    // sub-model; the others keep their reset state.
    InstrumentData::resetSubModels(d.subModels);
    if (v >= 2) readInstrumentSubModel(d.subModels[0], ar);
    d.headFilterSettings.setDefaults();
    // Empty is the accepted form for a missing listening position, so check 905 passes if the
    // record is later written in the current layout.
    d.stereoPositions[0].clear();
    d.stereoPositions[1].clear();
    d.monoPosition.clear();
    d.outputProcessorSettings.setDefaults();
}

// Members 74 to 104.
void readTail(Archive& ar, InstrumentData& d, uint32_t v) {
    if (!transferSectionTables(ar, d, false)) return;
    if (v >= 3) {
        if (!readPointCurve(ar, d.quadraticEffectCurve)) return;
    } else {
        d.quadraticEffectCurve.setLine(21.0f, 108.0f, 2.0f, 1.0f);
    }
    // The same pair the current layout uses for its records below version 11; keep the two in
    // step.
    d.resonanceDecayFactors = {1.0f, 1.0f};
    d.member97 = -90.0f;
    d.member98 = 2;
    d.micDistanceShelf = {8000.0f, 1.0f};
    d.tremoloPhases.clear();
    d.restrikeTime = 0.0f;
    // The last two stored vectors of the record. The members set above them take nothing from the
    // stream.
    ar.readFloatVector(d.volumeOffsetsDb);
    ar.readFloatVector(d.inharmonicityTable);
    setDefaultReferenceFrequencies(d);
}

}  // namespace

void readInstrumentDataV2Layout(InstrumentData& d, Archive& ar, uint32_t v) {
    requireReadingArchive(ar);
    // Added before the first field is read, so the archive carries the note even if the record
    // fails later.
    ar.addNote(kPreRuvNote, 0);
    setDescription(d.info);
    d.modelMode = 0;
    transferModelScalars(ar, d);
    readNoteRange(ar, d, v);
    // Must follow the note range, because these floats come after its vectors in the stream.
    transferEarlyScalars(ar, d);
    setHammerDefaults(d);
    if (!readQuadraticEffect(ar, d)) return;
    setPickupDefaults(d);
    if (!readVolumeAndCharacter(ar, d, v)) return;
    if (!readModel(ar, d, v)) return;
    readRecordsAndOutputs(ar, d, v);
    // The previous call returns nothing, so the archive's error state is the way to learn that a
    // nested record failed.
    if (ar.hasError()) return;
    readTail(ar, d, v);
}

}  // namespace qndl
