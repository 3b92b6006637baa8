// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/preset_moving.h"

#include "editor/toolbar/preset_backups.h"
#include "editor/toolbar/preset_saving.h"
#include "editor/ui_link.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "formats/preset/preset_ops.h"
#include "gui/gui_utils.h"
#include "params/sync/all_user_params_record.h"
#include "presets/presets_manager.h"

#include <filesystem>
#include <system_error>

namespace qndl {
namespace {

// Moves or renames one user preset in the order copy, write, delete. movePreset checks the
// request, then fills a Move with the edited copy and its flags; writeMove does the disk work,
// updates the library and reports the result. It runs at once when the destination is free or is
// the source file itself, and otherwise after the user agrees to overwrite. All flags are settled
// before that question, so the answer works from the Move alone and needs no pointer into the
// library.
bool sameFile(const FilePath& a, const FilePath& b) {
    std::error_code failed;
    const bool same = std::filesystem::equivalent(a.toString(), b.toString(), failed);
    return !failed && same;
}

// Held by value so that it can travel into the delayed answer: copy already carries the new name,
// bank and path, source still the old path.
struct Move {
    Preset copy;
    FilePath source;
    bool sourceIsLive = false;
    bool inPlace = false;
    bool removeOld = false;
};

void writeMove(PresetsManager& library, UILink& link, const Move& move, const std::function<void(bool)>& done) {
    const std::string destination = move.copy.info.filePath.toString();
    std::string error;
    const bool written = writePresetWithBackup(move.copy, destination, error);
    if (!written)
        showWarningMessage(juce::String::fromUTF8(("Error while writing " + destination + ": " + error).c_str()));
    // The old file goes only once the new one is written. With inPlace both paths name one file,
    // and removing the source would delete what was just written.
    if (written && move.removeOld && !move.inPlace) {
        static_cast<void>(move.source.remove());
        PresetsManagerSharedData::noteSaved(move.source);
    }
    // The live info follows the source, also after a failed write.
    preset_saving_detail::finishWrite(library, link, written ? destination : std::string(),
                                      move.sourceIsLive ? &move.copy.info : nullptr);
    if (done) done(written);
}

}  // namespace

bool movePreset(PresetsManager& library, UILink& link, const std::string& oldBank, const std::string& oldName,
                const std::string& newBank, const std::string& newName, bool removeOld,
                std::function<void(bool written)> done) {
    const Preset* source = library.findPreset(oldBank, oldName, nullptr);
    if (source == nullptr || newName.empty()) return false;
    if (const Preset* there = library.findPreset(newBank, newName, nullptr)) {
        // A different user preset at the destination passes and is left to the file check below.
        // An unchanged bank and name finds the source itself and is refused.
        if (there->info.kind != PresetInfo::kUser || there == source) return false;
    }
    Move move;
    {
        QNDL_ASSERT(link.hub() != nullptr && link.hub()->aup() != nullptr);
        Aup& aup = *link.hub()->aup();
        AupLock lock(aup, aup_level::kValues);
        move.sourceIsLive = aup.presetInfo().bank == oldBank && aup.presetInfo().name == oldName;
    }
    const BankEntry* bank = findBankEntry(library.banks.banks, newBank);
    if (bank == nullptr || !source->info.filePath.hasExtension("fxp")) return false;

    // A rename within the bank stays in the source's own folder, which need not be the bank's
    // first one.
    FilePath destination = newBank != oldBank ? bank->firstFolder() : source->info.filePath.parent();
    destination.setFileName(presetFileNameFor(newName));
    if (destination.isInvalid()) return false;

    move.copy = *source;
    setFilePath(move.copy.info, destination);
    setBank(move.copy.info, newBank);
    setName(move.copy.info, newName);
    move.source = source->info.filePath;
    move.removeOld = removeOld;
    // Renaming "Warm" to "warm" where the file system ignores case gives one file under two
    // spellings, so the overwrite question is skipped.
    move.inPlace = sameFile(move.source, destination);

    if (move.inPlace || !destination.exists()) {
        writeMove(library, link, move, done);
        return true;
    }
    // The answer holds only a weak reference to the manager (the root link
    // of the same hub and library): after the instance went it does nothing.
    confirmOverwrite(destination, [root = juce::WeakReference<SonavireUIManager>(link.manager()), move,
                                   done = std::move(done)](bool yes) {
        SonavireUIManager* manager = root.get();
        if (manager == nullptr) return;
        if (!yes) {
            if (done) done(false);
            return;
        }
        writeMove(manager->processor().getPresetsManager(), *manager, move, done);
    });
    return true;
}

}  // namespace qndl
