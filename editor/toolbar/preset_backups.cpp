// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/preset_backups.h"

#include "bas/notices.h"
#include "bas/replacing_file_writer.h"
#include "formats/preset/fxp_file.h"
#include "params/records/preset.h"

#include <filesystem>
#include <system_error>

namespace qndl {
namespace {

// Replaces a preset file while keeping its former content in numbered slots. writePresetWithBackup
// fills the writer and hands it to commitPresetWithBackup, which copies the existing file aside,
// commits the new one and then has rotateBackups shift the slots. The copy must precede the
// commit, which replaces the old content.
constexpr const char* kAssertSource = "plugin/prcopo";

// A copy of the file in the backups folder, under a name no slot uses;
// empty when it could not be made.
FilePath copyForBackup(const FilePath& file) {
    FilePath copy = backupPathFor(file, 1);
    copy.setFileName(copy.componentFromEnd(0) + ".new");
    std::error_code failed;
    std::filesystem::copy_file(file.toString(), copy.toString(), std::filesystem::copy_options::overwrite_existing,
                               failed);
    if (failed) {
        std::error_code ignored;
        std::filesystem::remove(copy.toString(), ignored);
        return FilePath();
    }
    return copy;
}

}  // namespace

FilePath backupPathFor(const FilePath& file, int32_t k) {
    if (k < 1 || k > kPresetBackupCount) QNDL_SPEC_ASSERT(kAssertSource, 209, 0);
    FilePath backup = file;
    backup.toParent();
    backup = backup.childFolder("Backups");
    backup.setFileName(file.componentFromEnd(0));
    // The old extension goes first, so Warm.fxp with k = 2 gives Warm.fxp,2.
    static_cast<void>(backup.removeExtension());
    backup.addExtension("fxp," + std::to_string(k));
    return backup;
}

void rotateBackups(const FilePath& file, const FilePath& source, int32_t k) {
    // The recursion frees the older slot before this one is filled. With slots 1 and 2 taken, a
    // call for 1 moves 2 to 3, then 1 to 2, then source to 1.
    const FilePath target = backupPathFor(file, k);
    if (target.exists()) {
        if (k < kPresetBackupCount)
            rotateBackups(file, target, k + 1);
        else
            static_cast<void>(target.remove());
    }
    static_cast<void>(source.renameTo(target));
}

bool commitPresetWithBackup(ReplacingFileWriter& writer, const std::string& path, std::string& error) {
    const FilePath file(path, true);
    FilePath copy;
    FilePath madeFolder;
    if (file.exists()) {
        const FilePath folder = backupPathFor(file, 1).parent();
        // Remembered only when the folder was made here, so a failed commit never removes an older
        // one.
        if (!folder.exists() && folder.createFolders()) madeFolder = folder;
        copy = copyForBackup(file);
    }
    if (!commitFxp(writer, path, error)) {
        // Nothing was rotated yet: drop the copy (and the folder made for it).
        std::error_code ignored;
        if (!copy.isEmpty()) std::filesystem::remove(copy.toString(), ignored);
        // Comes after the copy's removal, since remove deletes a folder only when it is empty.
        if (!madeFolder.isEmpty()) std::filesystem::remove(madeFolder.toString(), ignored);
        return false;
    }
    if (!copy.isEmpty()) rotateBackups(file, copy, 1);
    return true;
}

bool writePresetWithBackup(const Preset& preset, const std::string& path, std::string& error) {
    ReplacingFileWriter writer;
    if (!writeFxpUncommitted(preset, path, writer, error)) return false;
    return commitPresetWithBackup(writer, path, error);
}

}  // namespace qndl
