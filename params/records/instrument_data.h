// SPDX-License-Identifier: GPL-3.0-or-later
// The physical-model description of one instrument. Members keep the order
// of the instrument-data record, and each keeps its number in that order as
// a comment; members the engine does not read are named by that number
// (memberN). params/DESIGN-records.md lists the role of every member.
#pragma once

#include "params/sync/guard_word.h"
#include "params/records/instrument_id.h"
#include "params/records/instrument_records.h"
#include "params/records/instrument_sub_model.h"
#include "params/records/interpolated_data.h"
#include "params/records/note_profile.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qndl {

struct InstrumentData {
    GuardWord<0xabcdef98u, 0x54cdef98u> firstGuard;  // 1
    InstrumentInfo info;                             // 2
    int32_t modelMode = 0;                           // 3, 0..3
    float sampleRate = 0.0f;                         // 4
    float referenceFrequency = 0.0f;                 // member5
    float tuningPartial = 0.0f;                      // member6
    float attackGainVelocityWeight = 0.0f;           // member7
    float decayVelocityFactor = 0.0f;                // member8
    float amplitudeNorm = 0.0f;                      // member9
    float filterFactor = 0.0f;                       // member10
    float unisonDetuneVelocityFactor = 0.0f;         // member11
    InterpolatedData strikePointCurve;               // 12
    std::vector<float> strikePointWeights;           // member13
    InterpolatedData hammerNoiseCurve;               // 14
    InterpolatedData unisonSpreadCurve;              // member15
    float secondShelfCorner = 0.0f;                  // member16
    InterpolatedData unisonWidthCurve;               // member17
    InterpolatedData directSoundCurve;               // member18
    InterpolatedData decayIncreaseCurve;             // member19
    InterpolatedData damperNoiseCurve;               // member20
    InterpolatedData member21;
    InterpolatedData hammerHardnessCurve;                   // 22, 5 values per key
    ProfilData noteProfiles;                                // 23
    float phantomFrequencyLimit = 0.0f;                     // member24
    std::array<InterpolatedData, 2> quadraticEffectCurves;  // 25-26, 3 values per key
    std::vector<float> curveSetBValues;                     // 27
    std::array<InterpolatedData, 2> curveSetBCurves;        // 28-29
    std::vector<float> curveSetAValues;                     // 30
    std::array<InterpolatedData, 2> curveSetACurves;        // 31-32
    InterpolatedData pickupSymmetryCurve;                   // 33
    InterpolatedData pickupDistanceCurve;                   // 34
    float cutoffFactor = 0.0f;                              // member35
    float maxModeFrequency = 0.0f;                          // member36
    float softPedalAttackGain = 0.0f;                       // member37
    float pickupNonlinearityScale = 0.0f;                   // member38
    InterpolatedData volumeCurve;                           // 39, dB
    float lowPassFactor = 0.0f;                             // member40
    float releaseSoundExtra = 0.0f;                         // member41
    float dynamicsRatio = 0.0f;                             // member42
    std::vector<int32_t> noteRange;                         // 43, first and last note
    std::vector<float> resonanceWidths;                     // member44
    std::vector<float> resonanceFrequencies;                // member45
    InterpolatedData velocityCurve;                         // 46
    std::vector<float> resonanceGainsDb;                    // member47
    std::vector<float> softPedalPartialLevels;              // member48
    std::vector<float> hammerSlopeFloorKeys;                // member49
    InterpolatedData characterCurve;                        // 50
    InterpolatedData characterBandwidthCurve;               // 51
    InterpolatedData characterCentreFrequencyCurve;         // 52
    InterpolatedData member53;
    std::array<float, 2> complexCoefficient{};  // 54, real, imaginary
    float releaseSoundFrequencyScale = 0.0f;
    std::vector<float> fadeInSoft;
    std::vector<int32_t> fadeInKeys;
    std::vector<float> fadeInHard;
    float randomDetuneAmount = 0.0f;
    float inharmonicityLowGain = 0.0f;  // 60-66 inharmonicity data
    float member61 = 0.0f;
    float inharmonicityLowRate = 0.0f;
    float inharmonicityCentreNote = 0.0f;
    float member64 = 0.0f;
    float inharmonicityHighGain = 0.0f;
    float inharmonicityHighRate = 0.0f;
    std::vector<float> inharmonicityCentsTable;  // 67-68 inharmonicity data
    std::vector<float> member68;
    float restrikeFadeDepth = 0.0f;
    InterpolatedData lidCurve;
    float restrikeInfluence = 0.0f;
    float releaseSoundTime = 0.0f;
    float slowModeDecayRatio = 0.0f;
    std::vector<int32_t> sectionNotes;        // 74, strictly increasing
    std::vector<float> dampingDurationTable;  // 75
    std::vector<std::vector<float>> partialSpectra;
    std::vector<std::vector<float>> partialRatios;
    std::vector<float> envelopeLevels;
    std::vector<float> envelopeSlopes;
    std::vector<float> hammerNoiseTable;  // 80
    std::vector<float> hammerSlopeFloorDb;
    std::vector<float> noteResonanceSections;  // 82
    std::vector<float> cutoffSections;         // 83
    std::vector<float> unisonDetuneSections;   // 84
    std::vector<float> impedanceSections;      // 85
    std::vector<float> qFactorSections;        // 86
    std::vector<int32_t> attackSampleKeys;
    int32_t member88 = 0;
    std::vector<float> nonlinearityPair;  // exactly two values
    float couplingRandomDepth = 0.0f;
    float keyReleaseNoiseLevel = 0.0f;  // 91
    float detuneExponent = 0.0f;
    float member93 = 0.0f;
    float member94 = 0.0f;
    std::vector<float> resonanceDecayFactors;
    InterpolatedData quadraticEffectCurve;  // 96
    float member97 = 0.0f;
    int32_t member98 = 0;
    std::vector<float> micDistanceShelf;
    std::vector<float> tremoloPhases;
    float restrikeTime = 0.0f;
    std::vector<float> volumeOffsetsDb;
    std::vector<float> inharmonicityTable;              // 103
    std::vector<float> referenceFrequencies;            // 104
    std::array<float, 7> sevenValueBlock{};             // 105
    NoteStringCounts noteStringCounts;                  // 106
    InstrumentCurveSet instrumentCurveSet;              // 107
    InstrumentExtras instrumentExtras;                  // 108
    MicRendererSettings micRendererSettings;            // 109
    std::vector<InstrumentSubModel> subModels;          // 110
    HeadFilterSettings headFilterSettings;              // 111
    std::array<std::vector<float>, 2> stereoPositions;  // 112-113
    std::vector<float> monoPosition;                    // 114
    OutputProcessorSettings outputProcessorSettings;    // 115
    GuardWord<0x92ccddaau, 0x6dccddaau> lastGuard;      // 116

    // Guard words set, empty texts, vectors and lists, curves without keys
    // or values and of unset dimension.
    InstrumentData() = default;
    InstrumentData(const InstrumentData&) = default;
    InstrumentData& operator=(const InstrumentData&) = default;
    // Checks the last guard word, frees the members, then checks the first
    // one; a mismatch is fatal ("corrupted %08x:%08x!!\n").
    ~InstrumentData() = default;

    // Both guard words hold their live values.
    bool guardsIntact() const { return firstGuard.intact() && lastGuard.intact(); }

    // The list becomes exactly one sub-model with its built-in defaults.
    static void resetSubModels(std::vector<InstrumentSubModel>& list);
};

}  // namespace qndl
