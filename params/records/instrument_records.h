// SPDX-License-Identifier: GPL-3.0-or-later
// The nested records of an instrument's data. Their members are named by
// position where only the model builder gives them a meaning.
#pragma once

#include "params/records/interpolated_data.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qndl {

// Strings per note and the per-note curves that go with them.
struct NoteStringCounts {
    std::vector<int32_t> stringCounts;  // 128 entries, MIDI notes 0..127
    InterpolatedData curve1;
    InterpolatedData curve2;
    float scalar1 = 0.0f;
    float scalar2 = 0.0f;
    InterpolatedData curve3;
    int32_t useScalar3 = 0;  // non-zero: the note model uses scalar3, else 0
    float scalar3 = 0.0f;
};

struct InstrumentCurveSet {
    float a = 0.0f;
    float b = 0.0f;
    std::array<InterpolatedData, 4> curves1to4;
    std::array<InterpolatedData, 4> curves5to8;
    InterpolatedSurfaceData surface;  // the loss-curve surface
    std::vector<float> vector1;
    std::vector<float> vector2;
};

// The block of 38 instrument values stored as a record of its own.
struct InstrumentExtras {
    float member1 = 0.0f;
    std::vector<int32_t> resonancePartials;           // member2
    float resonanceUpperFrequency = 0.0f;             // member3
    float resonanceGainNorm = 0.0f;                   // member4
    std::vector<float> pedalNoiseLevels;              // member5
    float pedalNoiseTime = 0.0f;                      // member6
    float duplexThresholdFrequency = 0.0f;            // member7
    float duplexFrequencyFactor = 0.0f;               // member8
    float duplexDecayFactor = 0.0f;                   // member9
    float duplexInputGain = 0.0f;                     // member10
    InterpolatedData damperPositionCurve;             // 11: copied into a preset still to complete
    InterpolatedData releaseDampingCutoffCurve;       // member12
    InterpolatedData releaseDampingScaleCurve;        // member13
    float reverbEarlyGain = 0.0f;                     // member14
    std::vector<int32_t> sympatheticKeys;             // member15
    std::vector<float> sympatheticValues;             // member16
    float reverbSpreadBase = 0.0f;                    // member17
    std::vector<float> reverbEarlyReflectionsFirst;   // member18
    std::vector<float> reverbEarlyReflectionsSecond;  // member19
    int32_t reverbLevelConstant = 0;                  // member20
    float reverbTimeExponent = 0.0f;                  // member21
    std::vector<float> reverbCombDelaysFirst;         // member22
    std::vector<float> reverbCombDelaysSecond;        // member23
    float pedalSmoothingTime = 0.0f;                  // member24
    float muteFactor = 0.0f;                          // member25
    InterpolatedData pitchGlideAmountCurve;           // member26
    InterpolatedData pitchGlideTimeCurve;             // member27
    InterpolatedData feltNoiseShelfGainCurve;         // member28
    InterpolatedData feltNoiseShelfCornerCurve;       // member29
    std::vector<float> releaseTimePolynomial;         // member30, exactly 4 values
    InterpolatedData feltNoiseKneeCurve;              // member31
    InterpolatedData directSplitCurve;                // member32
    InterpolatedData releasePitchRatioCurve;          // member33
    float tremoloShape = 0.0f;                        // member34
    float lastDamperNote = 0.0f;                      // 35: where a preset's Last Damper is -1
    std::vector<float> micPathNotes;                  // 36: keys of the microphone path table
    std::vector<float> micPathFirst;                  // 37: values for the first path
    std::vector<float> micPathSecond;                 // 38: values for the second path
};

struct MicRendererSettings {
    std::array<float, 4> values{};
    std::array<std::vector<float>, 4> tables;
    int32_t integerSetting = 0;
    float value = 0.0f;
    std::array<std::vector<float>, 2> extraTables;
};

// The binaural head filter of output mode 4.
struct HeadFilterSettings {
    float headAngle = 0.0f;        // degrees
    float levelDb = 0.0f;          // scaled by the head geometry
    float geometryValue = 0.0f;    // scaled by the head geometry
    float cornerFrequency = 0.0f;  // Hz
    float keptValue = 0.0f;        // carried, not read by the filter
    float angleWarp = 0.0f;        // modifies the head angle

    // The values of instruments that store none: 40, 1, 6, 2400, 0.18, 0.45.
    void setDefaults();
};

// The engine's last output stage.
struct OutputProcessorSettings {
    std::array<float, 8> fields{};  // declaration order

    // The values of instruments that store none:
    // 8, 300, -20, 0.1, 0.1, 400, 2400, 12.
    void setDefaults();
};

}  // namespace qndl
