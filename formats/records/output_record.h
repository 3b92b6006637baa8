// SPDX-License-Identifier: GPL-3.0-or-later
// The output record of the user values and the records it nests.
//
// Output record:        uint32 version (1); int32 output mode (87, 1..4:
//                       dorevuv 1188); microphone list record; head record.
// Microphone list:      uint32 version (1); uint32 count (at most
//                       1,000,000); count microphone records; int32 level
//                       compensation (89, 0 or 1: 1153); int32 delay
//                       compensation (90, 0 or 1: 1154).
// Microphone record:    uint32 version (1); int32 enabled; floats position
//                       (exactly 3: 1134); floats levels; floats delays.
// Head record:          uint32 version (1); floats head position (97,
//                       exactly 3: 1174); float32 diameter (98, 0 < d <
//                       10000: 1175); float32 angle (99, -1000 < a < 1000:
//                       1176).
//
// The checks hold in both directions; a value that fails one is not taken
// over when read. Reading repairs the list to exactly five microphones
// (missing ones are the default microphones) with five levels (added ones
// -60 dB) and five delays (added ones 0) each.
#pragma once

#include "bas/archive.h"
#include "params/records/mic_settings.h"
#include "params/records/user_values.h"

#include <vector>

namespace qndl {

inline constexpr uint32_t kOutputRecordVersion = 1;
inline constexpr uint32_t kMicrophoneListVersion = 1;
inline constexpr uint32_t kMicrophoneVersion = 1;
inline constexpr uint32_t kHeadRecordVersion = 1;

void readOutputRecord(Archive& ar, UserValues& values);
void serializeOutputRecord(Archive& ar, UserValues& values);

// The microphone list record with the two compensation switches.
void readMicrophoneList(Archive& ar, UserValues& values);
void serializeMicrophoneList(Archive& ar, UserValues& values);

// The bare vector: count and microphone records.
void readMicrophones(Archive& ar, std::vector<MicSettings>& mics);
void serializeMicrophones(Archive& ar, std::vector<MicSettings>& mics);

void readMicrophone(Archive& ar, MicSettings& mic);
void serializeMicrophone(Archive& ar, MicSettings& mic);

void readHeadRecord(Archive& ar, UserValues& values);
void serializeHeadRecord(Archive& ar, UserValues& values);

}  // namespace qndl
