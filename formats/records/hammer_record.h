// SPDX-License-Identifier: GPL-3.0-or-later
// The hammer record of the user values.
//
//   uint32  version                  written 5; 0 to 5 are read
//   float32 hammer noise             (25)
//   float32 hardness piano           (17)
//   float32 hardness mezzo           (19)
//   float32 hardness forte           (21)
//   float32 soft level               (37)  versions 0-2 store x: (1 - x) * 1.25
//   floats  profile                  (23)  value vector of exactly 8: dorevuv 1096
//   curve   hammer noise fine        (26)  version >= 2
//   curve   hardness piano fine      (18)  version >= 2
//   curve   hardness mezzo fine      (20)  version >= 2
//   curve   hardness forte fine      (22)  version >= 2
//   list    profil fine              (24)  version >= 2, note-profile list record
//   float32 strike point             (27)  version >= 3
//   curve   strike point fine        (28)  version >= 3
//   range   strike point range             version 5, random-range record
//
// Older versions: 0-1 give the four curves the constant 1.0 and empty
// Profil Fine; 0-2 give Strike Point its not-set mark, Strike Point Fine
// the constant 1.0 and the archive the note "need_upgrade"; 0-4 give the
// range enabled 0, low 0.7, high 1.3.
#pragma once

#include "bas/archive.h"
#include "params/records/user_values.h"

namespace qndl {

inline constexpr uint32_t kHammerRecordVersion = 5;
inline constexpr const char* kNeedUpgradeNote = "need_upgrade";

void readHammerRecord(Archive& ar, UserValues& values);
void serializeHammerRecord(Archive& ar, UserValues& values);

}  // namespace qndl
