// SPDX-License-Identifier: GPL-3.0-or-later
// The microtonal tuning record of the user values and the keyboard mapping
// record it nests.
//
// Tuning record:    uint32 version (written 1; above 1 is a version error)
//                   int32  enabled (Microtonal Switch, id 10); 999999 stands
//                          for the default tuning and ends the record
//                   string scale name
//                   floats scale steps in cents
//                   keyboard mapping record
// Mapping record:   uint32 version (written 1)
//                   float32 reference frequency
//                   int32  middle note
//                   int32  reference note
//                   int32  formal-octave degree
//                   int32s key map (-1: unmapped key)
//                   string mapping name
//
// No ranges are checked here; the parameter model validates the tables.
#pragma once

#include "bas/archive.h"
#include "params/records/temperaments.h"

#include <cstdint>

namespace qndl {

inline constexpr uint32_t kMicrotonalTuningVersion = 1;
inline constexpr uint32_t kKeyboardMappingVersion = 1;
// The enabled word that stands for the whole default tuning.
inline constexpr int32_t kDefaultTuningMarker = 999999;

void readMicrotonalTuningRecord(MicrotonalTuning& tuning, Archive& ar);
// Reads (as the reader) or writes by the archive's reading flag. A tuning
// whose enabled word is the default marker is written as the marker alone,
// the form the reader understands.
void serializeMicrotonalTuningRecord(MicrotonalTuning& tuning, Archive& ar);

void readKeyboardMappingRecord(KeyboardMapping& mapping, Archive& ar);
void serializeKeyboardMappingRecord(KeyboardMapping& mapping, Archive& ar);

}  // namespace qndl
