// SPDX-License-Identifier: GPL-3.0-or-later
// The preset archive: the byte form of one Preset, the chunk of an FXP
// program file and of each host program.
//
//   int32  magic 0x4B567250 ("PrVK")
//   int32  version, written 0x02000004
//   chunk 'SNFX' (0x534E4658), the rest of the archive:
//       string date ("%04d/%02d/%02d" or empty)
//       string version stamp
//       16 bytes MD5 of the payload
//       chunk 'alld' (0x616C6C64): the preset payload (at most 16 MiB)
//
// Versions 0x02000000 to 0x02000004 hold this layout, 0x01000006 and
// 0x01000007 the 2.x payload right after the version word. A newer version
// records the note "VERSION_ERROR" and "Upgrade your version of Sonavire
// LUMO!"; any other is refused with kPresetFormatChangedText.
//
// Stamp rule: a payload whose MD5 equals the preset's digest (unchanged
// since it was read) is written with the preset's own date and stamp,
// otherwise with today's date and this build's stamp; so an unchanged
// preset is rewritten byte for byte.
//
// Reading is all or nothing: the preset is changed only when the archive
// was read without error. A preset read from an archive is a user preset.
#pragma once

#include "bas/archive.h"
#include "formats/preset/preset_ops.h"

#include <cstdint>
#include <string>

namespace qndl {

inline constexpr uint32_t kPresetArchiveMagic = 0x4B567250;   // "PrVK"
inline constexpr uint32_t kSettingsChunkTag = 0x534E4658;     // 'SNFX'
inline constexpr uint32_t kPresetDataChunkTag = 0x616C6C64;   // 'alld'
inline constexpr const char* kMakerWebAddress = "https://www.quendal.example/sonavire/";

// "This version of Sonavire cannot read this preset (format has changed).
// You should look for an update on " and the maker's web address.
std::string presetFormatChangedText();

void readPresetArchive(Preset& preset, Archive& ar, bool useStoredName);
// Writes the preset as a preset archive on a writing archive; on a reading
// archive the same as readPresetArchive. Errors are left in the archive.
void serializePresetArchive(Preset& preset, Archive& ar, bool useStoredName);

}  // namespace qndl
