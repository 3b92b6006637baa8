// SPDX-License-Identifier: GPL-3.0-or-later
// The string record of the user values.
//
//   uint32  version             written 3; 0 to 3 are read
//   float32 impedance           (38)
//   float32 cutoff              (40)
//   float32 Q factor            (42)
//   curve   impedance fine      (39)  version >= 2, else constant 1.0
//   curve   cutoff freq fine    (41)  version >= 2, else constant 1.0
//   curve   Q factor fine       (43)  version >= 2, else constant 1.0
//   float32 clavinet low mic    (35)  version >= 3, else 1.0
//   float32 clavinet high mic   (36)  version >= 3, else 1.0
#pragma once

#include "bas/archive.h"
#include "params/records/user_values.h"

namespace qndl {

inline constexpr uint32_t kStringRecordVersion = 3;

void readStringRecord(Archive& ar, UserValues& values);
void serializeStringRecord(Archive& ar, UserValues& values);

}  // namespace qndl
