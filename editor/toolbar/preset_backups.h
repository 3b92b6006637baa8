// SPDX-License-Identifier: GPL-3.0-or-later
// Backup copies of user preset files. Before a preset file is replaced its
// former content is kept in the "Backups" folder beside it, in up to three
// numbered copies: Backups/<name>.fxp,1 is the newest, ,3 the oldest (any
// extension of the preset file gives the same names).
//
// Threads: message
//
// Failures: writePresetWithBackup writes the new file beside the target
// first; once it is complete the former file is copied into the backups
// folder under a name no slot uses, the new file renamed onto the target,
// and only then the backups rotated (the copy becoming slot 1). A write or
// a rename that fails leaves the target and every backup as they were (the
// copy, and a backups folder made for it, removed again) and names the
// file and the reason in `error`. A "Backups" folder that cannot be made, or a
// backup that cannot be copied or renamed, is not reported: the write
// itself decides. A copy number outside 1 to 3 is a broken invariant.
//
//     std::string error;
//     if (!writePresetWithBackup(preset, "/home/me/Presets/Mine/Warm.fxp", error)) showWarningMessage(error);
//     FilePath newest = backupPathFor(FilePath(path, true), 1);   // .../Mine/Backups/Warm.fxp,1
#pragma once

#include "bas/file_path.h"

#include <cstdint>
#include <string>

namespace qndl {

class ReplacingFileWriter;
struct Preset;

inline constexpr int32_t kPresetBackupCount = 3;

// The path of backup k (1 to 3) of a preset file.
FilePath backupPathFor(const FilePath& file, int32_t k);

// Moves the file source into backup slot k of file, first moving an
// existing copy of that slot one slot older (the copy of slot 3 is deleted).
void rotateBackups(const FilePath& file, const FilePath& source, int32_t k);

// Writes the preset as an FXP file at path, keeping the former file as
// backup 1. True on success (error empty).
bool writePresetWithBackup(const Preset& preset, const std::string& path, std::string& error);

// Its second half: puts the file the writer holds complete in place at
// path and rotates the backups once it is there. True on success.
bool commitPresetWithBackup(ReplacingFileWriter& writer, const std::string& path, std::string& error);

}  // namespace qndl
