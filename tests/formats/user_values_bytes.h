// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-built user-values records and preset payloads, written field by
// field from their layout tables so that the readers are checked against
// the layouts and not against the writers.
#pragma once

#include "tests/formats/archive_fixture.h"
#include "params/records/user_values.h"
#include "tests/formats/curve_fixtures.h"
#include "tests/formats/record_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qndl::test {

// The value dirtyUserValues puts into every float, int and curve.
inline constexpr float kDirtyValue = 999.0f;
inline constexpr int32_t kDirtyInt = 7;

// A target whose fields differ from every value a reader could give them
// (floats and curves kDirtyValue, ints kDirtyInt, an identity, two
// microphones, a stray head), so that a value set for an older record is
// seen. Fields no record holds: control notes {1, 2}, sample-gain range low
// 0.33.
UserValues dirtyUserValues();

// Reads one user-values record from the bytes into u.
ReadResult readUserValues(UserValues& u, const RecordBytes& b);

// The user-values record the writer gives for the values.
std::vector<unsigned char> writtenUserValuesRecord(const UserValues& values);

// A string field: int32 byte count, then the bytes.
void appendString(RecordBytes& b, const std::string& text);

// Sub-records at their newest versions (the values are listed in the .cpp).
void appendUnisonRecord(RecordBytes& b);
void appendStringRecord(RecordBytes& b);
// Hammer record of version 5 (strike point stored) or 2 (the oldest form
// that adds "need_upgrade").
void appendHammerRecord(RecordBytes& b, uint32_t version = 5, float strikePoint = 0.15f);
void appendOutputRecord(RecordBytes& b);
// The microtonal tuning record: the default marker alone, or tables.
void appendDefaultTuning(RecordBytes& b);
void appendTuning(RecordBytes& b, uint32_t version = 1);

// The values the fixtures store; tests change single fields.
struct StoredValues {
    std::string name = "Grand Model";  // cleaned to "grandmodel" on reading
    std::string variant = "b";
    std::string label = "Grand B";
    float volume = -3.5f;
    int32_t levelOffsetIndex = 2;
    int32_t actionNoisesSwitch = 0;
    float damperNoise = -7.0f;  // version 14 on; 12 and 13 store damperGain
    float damperGain = 0.5f;
    float damperPosition = 0.6f;
    float lastDamper = 70.0f;
    float mute = 0.25f;
    float pedalNoise = -4.0f;
    float keyReleaseNoise = -5.0f;
    float dampingDuration = 1.5f;
    float diapason = 442.0f;
    int32_t temperament = 3;
    bool defaultTuning = false;
    float octaveStretching = 1.1f;
    float sympatheticResonance = 0.7f;
    float character = 0.8f;
    float pickupSymmetry = 0.3f;
    float pickupDistance = 0.9f;
    float dynamics = 35.0f;
    float quadraticEffect = 0.6f;
    float eqLowKey = 100.0f;   // the equalizer curve: keys eqLowKey, eqHighKey
    float eqHighKey = 8000.0f;
    float stringLength = 1.2f;
    float pianoSize = 1.3f;
    int32_t reverbSwitch = 0;
    float reverbDuration = 2.5f;
    float reverbWeight = -4.0f;  // old layout versions 0 to 2: a linear weight
    float roomDimensions = 30.0f;
    float soundSpeed = 350.0f;
    float duplexScaleResonance = 0.4f;
    float lidPosition = 0.5f;
    int32_t tremoloSwitch = 1;
    float tremoloRate = 3.5f;
    float tremoloDepth = 6.0f;
    int32_t tremoloMonoSwitch = 1;
    int32_t tremoloSync = 4;
    int32_t limiterSwitch = 0;
    float limiterSharpness = 1.5f;
    float limiterThreshold = -3.0f;
    float limiterGain = 2.0f;
    int32_t wahSwitch = 1;
    float wahThreshold = -20.0f;
    float wahPedal = 0.3f;
    float wahMix = 0.7f;
    float wahRate = 3.0f;
    float wahDepth = 0.6f;
    uint32_t hammerVersion = 5;
    float strikePoint = 0.15f;
};

// The stored constants of the current layout's per-note curves: the curve
// of field n of the layout table holds the constant n + 0.5.
float fieldCurveConstant(int field);

// A user-values record of the current layout for versions 12 to 19 (and
// above, laid out like 19).
RecordBytes currentLayoutRecord(uint32_t version, const StoredValues& s = StoredValues());
// A user-values record of the old layout, versions 0 to 9. The equalizer is
// given as its two stored vectors.
RecordBytes oldLayoutRecord(uint32_t version, const StoredValues& s = StoredValues());
RecordBytes oldLayoutRecord(uint32_t version, const StoredValues& s, std::initializer_list<float> eqKeys,
                            std::initializer_list<float> eqValues);

}  // namespace qndl::test
