// SPDX-License-Identifier: GPL-3.0-or-later
// The preset payload: what the data chunk of a preset archive holds.
//
//   chunk 'Mtdt' (0x4D746474)
//       string name, string bank, string author, string comment,
//       string extraText,
//       int32  82                     container version 0x02000004 and up
//       string referenceName          container version 0x02000001 and up
//   chunk 'UsrP' (0x55737250)
//       the user-values record
//
// The stored name and bank replace the preset's own only with
// useStoredName (host state and programs); FXP files keep the name the
// caller gave. Writing always uses the newest container version.
#pragma once

#include "bas/archive.h"
#include "formats/preset/preset_ops.h"

#include <cstdint>

namespace qndl {

inline constexpr uint32_t kMetadataChunkTag = 0x4D746474;    // 'Mtdt'
inline constexpr uint32_t kUserValuesChunkTag = 0x55737250;  // 'UsrP'
inline constexpr uint32_t kPresetArchiveFirstVersion = 0x02000000;
inline constexpr uint32_t kPresetArchiveVersion = 0x02000004;

void readPresetPayload(Preset& preset, Archive& ar, bool useStoredName, uint32_t containerVersion);
// Reads (as readPresetPayload) or writes by the archive's reading flag.
void serializePresetPayload(Preset& preset, Archive& ar, bool useStoredName, uint32_t containerVersion);

}  // namespace qndl
