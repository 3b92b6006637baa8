// SPDX-License-Identifier: GPL-3.0-or-later
// The physical-model description of one instrument. Members keep the order
// of the instrument-data record; those the model builder alone gives a
// meaning are named by their number in that order (memberN).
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
    float member5 = 0.0f;
    float member6 = 0.0f;
    float member7 = 0.0f;
    float member8 = 0.0f;
    float member9 = 0.0f;
    float member10 = 0.0f;
    float member11 = 0.0f;
    InterpolatedData strikePointCurve;               // 12
    std::vector<float> member13;
    InterpolatedData hammerNoiseCurve;               // 14
    InterpolatedData member15;
    float member16 = 0.0f;
    InterpolatedData member17;
    InterpolatedData member18;
    InterpolatedData member19;
    InterpolatedData member20;
    InterpolatedData member21;
    InterpolatedData hammerHardnessCurve;            // 22, 5 values per key
    ProfilData noteProfiles;                         // 23
    float member24 = 0.0f;
    std::array<InterpolatedData, 2> quadraticEffectCurves;  // 25-26, 3 values per key
    std::vector<float> curveSetBValues;              // 27
    std::array<InterpolatedData, 2> curveSetBCurves;  // 28-29
    std::vector<float> curveSetAValues;              // 30
    std::array<InterpolatedData, 2> curveSetACurves;  // 31-32
    InterpolatedData pickupSymmetryCurve;            // 33
    InterpolatedData pickupDistanceCurve;            // 34
    float member35 = 0.0f;
    float member36 = 0.0f;
    float member37 = 0.0f;
    float member38 = 0.0f;
    InterpolatedData volumeCurve;                    // 39, dB
    float member40 = 0.0f;
    float member41 = 0.0f;
    float member42 = 0.0f;
    std::vector<int32_t> noteRange;                  // 43, first and last note
    std::vector<float> member44;
    std::vector<float> member45;
    InterpolatedData velocityCurve;                  // 46
    std::vector<float> member47;
    std::vector<float> member48;
    std::vector<float> member49;
    InterpolatedData characterCurve;                 // 50
    InterpolatedData characterBandwidthCurve;        // 51
    InterpolatedData characterCentreFrequencyCurve;  // 52
    InterpolatedData member53;
    std::array<float, 2> complexCoefficient{};       // 54, real, imaginary
    float member55 = 0.0f;
    std::vector<float> member56;
    std::vector<int32_t> member57;
    std::vector<float> member58;
    float member59 = 0.0f;
    float member60 = 0.0f;                           // 60-66 inharmonicity data
    float member61 = 0.0f;
    float member62 = 0.0f;
    float member63 = 0.0f;
    float member64 = 0.0f;
    float member65 = 0.0f;
    float member66 = 0.0f;
    std::vector<float> member67;                     // 67-68 inharmonicity data
    std::vector<float> member68;
    float member69 = 0.0f;
    InterpolatedData member70;
    float member71 = 0.0f;
    float member72 = 0.0f;
    float member73 = 0.0f;
    std::vector<int32_t> sectionNotes;               // 74, strictly increasing
    std::vector<float> dampingDurationTable;         // 75
    std::vector<std::vector<float>> member76;
    std::vector<std::vector<float>> member77;
    std::vector<float> member78;
    std::vector<float> member79;
    std::vector<float> hammerNoiseTable;             // 80
    std::vector<float> member81;
    std::vector<float> noteResonanceSections;        // 82
    std::vector<float> cutoffSections;               // 83
    std::vector<float> unisonDetuneSections;         // 84
    std::vector<float> impedanceSections;            // 85
    std::vector<float> qFactorSections;              // 86
    std::vector<int32_t> member87;
    int32_t member88 = 0;
    std::vector<float> member89;                     // exactly two values
    float member90 = 0.0f;
    float keyReleaseNoiseLevel = 0.0f;               // 91
    float member92 = 0.0f;
    float member93 = 0.0f;
    float member94 = 0.0f;
    std::vector<float> member95;
    InterpolatedData quadraticEffectCurve;           // 96
    float member97 = 0.0f;
    int32_t member98 = 0;
    std::vector<float> member99;
    std::vector<float> member100;
    float member101 = 0.0f;
    std::vector<float> member102;
    std::vector<float> inharmonicityTable;           // 103
    std::vector<float> referenceFrequencies;         // 104
    std::array<float, 7> sevenValueBlock{};          // 105
    NoteStringCounts noteStringCounts;               // 106
    InstrumentCurveSet instrumentCurveSet;           // 107
    InstrumentExtras instrumentExtras;               // 108
    MicRendererSettings micRendererSettings;         // 109
    std::vector<InstrumentSubModel> subModels;       // 110
    HeadFilterSettings headFilterSettings;           // 111
    std::array<std::vector<float>, 2> stereoPositions;  // 112-113
    std::vector<float> monoPosition;                 // 114
    OutputProcessorSettings outputProcessorSettings;  // 115
    GuardWord<0x92ccddaau, 0x6dccddaau> lastGuard;   // 116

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
