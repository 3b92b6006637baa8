// SPDX-License-Identifier: GPL-3.0-or-later
// The unison record of the user values.
//
//   uint32  version                 written 2; 0 to 2 are read
//   float32 unison width            (13)
//   float32 the value after it      (group 7, no parameter id)
//   float32 direct sound duration   (15)
//   curve   unison fine             (14)  version >= 2, else constant 1.0
//   curve   direct sound fine       (16)  version >= 2, else constant 1.0
#pragma once

#include "bas/archive.h"
#include "params/records/user_values.h"

namespace qndl {

inline constexpr uint32_t kUnisonRecordVersion = 2;

void readUnisonRecord(Archive& ar, UserValues& values);
void serializeUnisonRecord(Archive& ar, UserValues& values);

}  // namespace qndl
