// SPDX-License-Identifier: GPL-3.0-or-later
// What the layouts of the user-values record share: field transfer with the
// record version in view, the value checks, the conversions of stored
// values and the defaults of fields an older record lacks.
#pragma once

#include "bas/archive.h"
#include "params/records/interpolated_data.h"
#include "params/records/user_values.h"

#include <cstdint>
#include <string>

namespace qndl {

// Check numbers of the user-values record (unit "dorevuv").
enum : int {
    kDiapasonCheck = 1315,
    kOldEqualizerCheck = 1362,
    kOldReverbWeightCheck = 1411,
    kLimiterSharpnessCheck = 1451,
    kLimiterThresholdCheck = 1452,
    kLimiterGainCheck = 1453,
};

bool isValidDiapason(float hz);            // 1 < hz < 1000
bool isValidLimiterSharpness(float v);     // 0 <= v <= 10
bool isValidLimiterThreshold(float v);     // -200 < v <= 0
bool isValidLimiterGain(float v);          // v < 10

// 20 log10(g), g first clamped to 1e-5 .. 4 (a stored damper gain).
float damperGainToDecibels(float gain);
// Each key k becomes min(max(k, 60), 14000).
void clampEqualizerKeys(InterpolatedData& equalizer);
// Note-Off Velocity and Sustain Velocity of records older than version 14.
void setOldVelocityCurves(UserValues& values);
// The damper fields of records that store no damper position.
void setDamperPositionFromInstrument(UserValues& values);
// The closing test of every layout: a "need_upgrade" note in the archive,
// or a strike point still to be taken from the instrument, leaves the
// instrument defaults pending.
void finishDefaultsPending(UserValues& values, const Archive& ar);

// Fields of one record, read or written by the archive's direction. While
// writing every field is present; while reading a field stored from a
// later version than the record's gets the value given for older records.
class RecordFields {
public:
    RecordFields(Archive& ar, uint32_t version) : ar_(ar), version_(version), reading_(ar.isReading()) {}

    bool reading() const { return reading_; }
    uint32_t version() const { return version_; }
    Archive& archive() { return ar_; }
    bool has(uint32_t storedFrom) const { return !reading_ || version_ >= storedFrom; }

    void field(float& value);
    void field(int32_t& value);
    void field(std::string& text);
    void field(InterpolatedData& curve);
    void field(float& value, uint32_t storedFrom, float older);
    void field(int32_t& value, uint32_t storedFrom, int32_t older);
    // A curve stored from that version, else the constant `older`.
    void field(InterpolatedData& curve, uint32_t storedFrom, float older);

    // Items that some versions hold and nobody uses: read and dropped.
    void skipFloat();
    void skipInt32();
    void skipCurve();

    // A float with a range check: the value is taken over (or written)
    // first, then checked; a failure records dorevuv:number and gives false.
    [[nodiscard]] bool checkedField(float& value, bool (*valid)(float), int number);

private:
    Archive& ar_;
    uint32_t version_;
    bool reading_;
};

}  // namespace qndl
