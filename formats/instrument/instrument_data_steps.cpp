// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/instrument/instrument_data_steps.h"

#include "formats/instrument/instrument_extras_record.h"
#include "formats/instrument/instrument_record_io.h"
#include "formats/instrument/instrument_small_records.h"
#include "formats/instrument/instrument_sub_records.h"
#include "formats/records/record_io.h"

namespace qndl {

// Transfers runs of neighbouring fields that both record layouts share, reading or writing as the
// archive directs. The order of the fields in these functions is the order in the stream, so
// moving one changes both layouts at once. Where the layouts differ, a flag from the caller says
// whether a field is stored. Functions that return bool give false at a failed check, and the
// caller must then stop, because later fields have not been transferred.
void transferModelScalars(Archive& ar, InstrumentData& d) {
    transferFloats(ar, {&d.sampleRate, &d.referenceFrequency, &d.tuningPartial, &d.attackGainVelocityWeight,
                        &d.decayVelocityFactor});
}

void transferEarlyScalars(Archive& ar, InstrumentData& d) {
    transferFloats(ar, {&d.amplitudeNorm, &d.unisonDetuneVelocityFactor, &d.randomDetuneAmount, &d.filterFactor});
}

void transferComplexAndTables(Archive& ar, InstrumentData& d) {
    serializeComplexValue(ar, d.complexCoefficient);
    transferFloat(ar, d.releaseSoundFrequencyScale);
    ar.serializeFloatVector(d.fadeInSoft);
    ar.serializeIntVector(d.fadeInKeys);
    ar.serializeFloatVector(d.fadeInHard);
}

bool transferInharmonicity(Archive& ar, InstrumentData& d, bool vectorsStored) {
    transferFloats(ar, {&d.inharmonicityLowGain, &d.member61, &d.inharmonicityLowRate, &d.inharmonicityCentreNote});
    if (vectorsStored) {
        ar.serializeFloatVector(d.inharmonicityCentsTable);
        ar.serializeFloatVector(d.member68);
    } else {
        // Nothing is consumed from the archive here. Clearing makes the result the same even if
        // the record held values before.
        d.inharmonicityCentsTable.clear();
        d.member68.clear();
    }
    transferFloat(ar, d.member64);
    // The check sits between two groups of floats, so a refused value leaves the two high-side
    // members untransferred.
    if (!checkRecordValue(ar, isPositive(d.member64), 826)) return false;
    transferFloats(ar, {&d.inharmonicityHighGain, &d.inharmonicityHighRate});
    return true;
}

bool transferPositiveScalars(Archive& ar, InstrumentData& d) {
    transferFloats(ar, {&d.restrikeInfluence, &d.releaseSoundTime});
    // Tested before the next float is transferred, so if both values are bad the error is 847, not
    // 848.
    if (!checkRecordValue(ar, isPositive(d.releaseSoundTime), 847)) return false;
    transferFloat(ar, d.slowModeDecayRatio);
    return checkRecordValue(ar, isPositive(d.slowModeDecayRatio), 848);
}

void transferNestedRecords(Archive& ar, InstrumentData& d) {
    serializeSevenValueBlock(d.sevenValueBlock, ar);
    serializeNoteStringCounts(d.noteStringCounts, ar);
    serializeInstrumentCurveSet(d.instrumentCurveSet, ar);
    serializeInstrumentExtras(d.instrumentExtras, ar);
    serializeMicRendererSettings(d.micRendererSettings, ar);
}

namespace {

bool increasingUnsigned(const std::vector<int32_t>& notes) {
    // Starts at 1 because each note is compared with the one before; an empty or single-entry list
    // passes. {21, 60, 108} passes and {60, 60} fails. Negative notes count as very large: {21,
    // -1} passes, {-1, 21} does not.
    for (size_t i = 1; i < notes.size(); ++i) {
        if (static_cast<uint32_t>(notes[i]) <= static_cast<uint32_t>(notes[i - 1])) return false;
    }
    return true;
}

bool transferSectionVector(Archive& ar, std::vector<float>& values, size_t sections, int number) {
    ar.serializeFloatVector(values);
    // The length is compared after the whole vector has been transferred, and the number passed in
    // tells which table was wrong.
    return checkRecordValue(ar, values.size() == sections, number);
}

}  // namespace

bool transferSectionTables(Archive& ar, InstrumentData& d, bool member77Stored) {
    ar.serializeIntVector(d.sectionNotes);
    // The increasing test accepts an empty list, so emptiness needs its own check and error
    // number.
    if (!checkRecordValue(ar, !d.sectionNotes.empty(), 882)) return false;
    if (!checkRecordValue(ar, increasingUnsigned(d.sectionNotes), 884)) return false;
    // Taken once the notes are in place; the section tables checked below are measured against it.
    // With three section notes, a cutoff table of two values fails with 898.
    const size_t sections = d.sectionNotes.size();
    ar.serializeFloatVector(d.dampingDurationTable);
    serializeFloatVectorList(ar, d.partialSpectra);
    if (member77Stored)
        serializeFloatVectorList(ar, d.partialRatios);
    else
        d.partialRatios.clear();
    for (std::vector<float>* v : {&d.envelopeLevels, &d.envelopeSlopes, &d.hammerNoiseTable, &d.hammerSlopeFloorDb})
        ar.serializeFloatVector(*v);
    if (!transferSectionVector(ar, d.noteResonanceSections, sections, 897)) return false;
    if (!transferSectionVector(ar, d.cutoffSections, sections, 898)) return false;
    ar.serializeFloatVector(d.unisonDetuneSections);
    if (!transferSectionVector(ar, d.impedanceSections, sections, 900)) return false;
    if (!transferSectionVector(ar, d.qFactorSections, sections, 901)) return false;
    ar.serializeIntVector(d.attackSampleKeys);
    transferInt32(ar, d.member88);
    // Uses the same helper with a fixed length of 2 in place of the section count.
    if (!transferSectionVector(ar, d.nonlinearityPair, 2, 904)) return false;
    transferFloats(ar, {&d.couplingRandomDepth, &d.keyReleaseNoiseLevel, &d.detuneExponent, &d.member93, &d.member94});
    return true;
}

void setDefaultReferenceFrequencies(InstrumentData& d) {
    // Replaces the whole list. The steps are slightly wider than equal temperament: twelve entries
    // above 440 stands 881.8441 rather than 880, and twelve below stands 219.76286 rather than
    // 220. Both layouts call this, so a change here alters how old instruments of either kind
    // load.
    d.referenceFrequencies = {
        207.42319f, 219.76286f, 232.83844f, 246.69415f, 261.3769f,  276.93634f, 293.42517f, 310.89917f,
        329.4175f,  349.04276f, 369.84128f, 391.88333f, 415.24332f, 440.0f,     466.23672f, 494.04175f,
        523.50836f, 554.73535f, 587.8271f,  622.8939f,  660.05237f, 699.42554f, 741.1433f,  785.3492f,
        832.19543f, 881.8441f,  934.4674f,  990.2487f,  1049.3828f, 1112.0775f, 1178.5536f, 1249.0468f,
        1323.808f,  1403.1047f, 1487.223f,  1576.4674f, 1671.1641f, 1771.6613f, 1878.3315f, 1991.5742f,
        2111.8171f, 2239.5188f, 2375.1726f, 2519.3079f, 2672.4954f, 2835.3499f};
}

}  // namespace qndl
