// SPDX-License-Identifier: GPL-3.0-or-later
// The user-values record: the versioned form of one UserValues record, the
// content of the "UsrP" chunk of a preset payload and of the records of the
// instrument-data files.
//
// Writing always gives record version 19, the current layout. Reading takes
// versions 12 to 19 in the current layout (a field stored from a later
// version than the record's gets the value given for older records), 0 to
// 9 in the old layout, and refuses 10 and 11 with "settings not loaded".
// A version above 19 records the note "VERSION_ERROR" and "Upgrade your
// version of Sonavire LUMO!"; the reads that follow yield 0 and the record
// ends at the Diapason check.
//
// Checks (unit "dorevuv"), in both directions: Diapason 1 < hz < 1000
// (1315), Limiter Sharpness 0..10 (1451), Limiter Threshold -200 < t <= 0
// (1452), Limiter Gain below 10 (1453). A value that fails is already
// stored in its field; the record stops right after it, and the fields not
// yet reached keep what they held.
//
// Reading only: the identity passes through convertLegacyName, stored
// conversions apply, the Equalizer keys are clamped to 60 .. 14000, and
// defaultsPending is recomputed.
#pragma once

#include "bas/archive.h"
#include "params/records/user_values.h"

#include <cstdint>

namespace qndl {

inline constexpr uint32_t kUserValuesRecordVersion = 19;
inline constexpr const char* kSettingsNotLoadedText = "settings not loaded";

void readUserValuesRecord(UserValues& values, Archive& ar);
void serializeUserValuesRecord(UserValues& values, Archive& ar);

}  // namespace qndl
