// SPDX-License-Identifier: GPL-3.0-or-later
// The operations on a preset record (params/records/preset.h): naming, file
// paths, the version and date stamp, resetting a record for a kind, the
// initial host programs and the set-up of a library preset read from an
// instrument-data file.
#pragma once

#include "bas/file_path.h"
#include "params/records/preset.h"

#include <cstdint>
#include <span>
#include <string>

namespace qndl {

// The credit line that library presets carry as their author.
inline constexpr const char* kMakerCreditLine = "Quendal, 2010";

// Sets up a library preset (kind 0 or 1) read from an instrument-data
// file: reset for the kind, empty bank, the path and order, the values,
// today's stamp, and the name as name and reference name. The values
// must name an instrument (see canBeLibraryPreset) and the kind must be
// 0 or 1: broken invariants otherwise.
void initLibraryPreset(Preset& preset, uint8_t kind, const FilePath& path, int32_t order,
                       const UserValues& values, const std::string& name);

// Whether values can become a library preset: they name an instrument.
bool canBeLibraryPreset(const UserValues& values);

inline void setName(PresetInfo& info, const std::string& name) { info.name = name; }
inline void setBank(PresetInfo& info, const std::string& bank) { info.bank = bank; }

// Takes over the path. A folder path, or a user preset's path without the
// extension "fxp" (any case), is a broken invariant.
void setFilePath(PresetInfo& info, const FilePath& path);

// Repairs a name taken from an FXP file name with the FXP header's program
// name (which keeps "/" but is cut to 27 characters).
void restoreNameFromFxp(PresetInfo& info, const std::string& programName);

// This build's version stamp and today's date.
void stampVersion(PresetInfo& info);

// A fresh record of the kind: the credit line as author for kinds 0 and 1,
// every other text, the path and the order cleared, stamped now. The digest
// is left as it is.
void resetPresetInfo(PresetInfo& info, int32_t kind);

// The initial host programs: user presets named Program0 .. Program31; the
// values are not touched.
void initProgramBank(std::span<Preset, kProgramCount> programs);

}  // namespace qndl
