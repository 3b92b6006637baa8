// SPDX-License-Identifier: GPL-3.0-or-later
// The payload of the 2.x preset archives (container versions 0x01000006
// and 0x01000007), which follows the version word without chunks. Read
// only: nothing writes it any more.
//
//   25 bytes   skipped
//   int32      payload version (above 1 is a version error)
//   string     legacy instrument name
//   string     read and dropped
//   string     instrument label
//   record     the user-values record
//
// The preset's author, comment, date and extra text are emptied, its stamp
// becomes "Sonavire 2.x", its digest all zero and its reference name empty; the identity becomes
// the legacy name and label, converted and renamed.
#pragma once

#include "bas/archive.h"
#include "formats/preset/preset_ops.h"

#include <cstdint>

namespace qndl {

inline constexpr uint32_t kV2PayloadVersion = 1;
inline constexpr const char* kV2VersionStamp = "Sonavire 2.x";

void readV2PresetPayload(Preset& preset, Archive& ar);
// The two-way form; only a reading archive is valid (broken invariant
// otherwise).
void serializeV2PresetPayload(Preset& preset, Archive& ar);

}  // namespace qndl
