// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of presets that need no preset record: file names made from preset
// names, names repaired from FXP headers, the version stamp and the date.
#pragma once

#include <cstddef>
#include <string>

namespace qndl {

// "Sonavire LUMO 3.6.3/20100705": product, edition, version/build date.
std::string presetVersionStamp();

// The longest file name (in bytes, extension not counted) that
// presetNameToFileName gives. File systems accept 255 bytes per name; the
// rest is left for the extension, backup suffixes and temporary names.
inline constexpr std::size_t kMaxPresetFileNameBytes = 200;

// A copy of the name that can serve as the file name of the preset inside
// its bank folder: every "/" and NUL becomes "_" over the whole name, a name
// made of dots only ("." or "..") has its dots replaced by "_", and a name
// longer than kMaxPresetFileNameBytes is cut at a character boundary.
std::string presetNameToFileName(const std::string& name);

// The name taken from an FXP file name, repaired with the program name of
// the FXP header (which keeps "/" but is cut to 27 characters). Returns the
// repaired name, or the name unchanged when the two do not agree.
std::string restoreNameFromProgramName(const std::string& name, const std::string& programName);

// Today's local date as "%04d/%02d/%02d", or "" when it cannot be had.
std::string currentDateString();

// "Program0" .. "Program31".
std::string programSlotName(int index);

}  // namespace qndl
