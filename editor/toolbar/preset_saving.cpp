// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/preset_saving.h"

#include "editor/toolbar/preset_backups.h"
#include "editor/ui_link.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "formats/preset/preset_names.h"
#include "formats/preset/preset_ops.h"
#include "gui/gui_utils.h"
#include "gui/message_presenter.h"
#include "params/sync/all_user_params_record.h"
#include "presets/preset_library.h"
#include "presets/presets_manager.h"

#include <memory>

namespace qndl {
namespace {

// Writes the live preset to disk, over its own file or as a new user preset. Both ways start from
// a copy of info and values taken under the lock, so the slow file work does not hold it.
// savePresetAs chooses folder and file, edits the copy and passes it to writeSaveAs, directly or
// after the overwrite answer, while savePreset writes at once. finishWrite then brings the
// library, the live info and the listeners up to date, in that order.
Aup& liveAup(UILink& link) {
    QNDL_ASSERT(link.hub() != nullptr && link.hub()->aup() != nullptr);
    return *link.hub()->aup();
}

// The lock lasts until the returned Preset is built, so info and values belong to the same moment.
Preset copyLivePreset(UILink& link) {
    Aup& aup = liveAup(link);
    AupLock lock(aup, aup_level::kValues);
    return Preset{aup.presetInfo(), aup.userValues()};
}

// Null counts as not built-in: savePreset therefore tests for null separately, and savePresetAs
// can pass a lookup result straight in.
bool isBuiltIn(const Preset* preset) {
    return preset != nullptr &&
           (preset->info.kind == PresetInfo::kBuiltInLibrary || preset->info.kind == PresetInfo::kAddOnLibrary);
}

// The two dot names are refused separately because, as a child folder, they would mean the presets
// folder itself or its parent.
bool isUsableFolderName(const std::string& bank) {
    return FilePath::isValidName(bank) && bank != "." && bank != "..";
}

// The folder of the bank, made when new; empty (after the message) when
// there is none.
FilePath folderForBank(const PresetsManager& library, const std::string& bank) {
    // A bank the library knows skips the name check and the folder creation below.
    if (const BankEntry* entry = findBankEntry(library.banks.banks, bank)) return entry->firstFolder();
    if (!isUsableFolderName(bank)) {
        showWarningMessage(juce::String::fromUTF8(("The name '" + bank + "' cannot be used as a folder name").c_str()));
        return FilePath();
    }
    const FilePath folder = getUserPresetsFolder().childFolder(bank);
    if (folder.isInvalid() || !folder.createFolders()) {
        showWarningMessage(
            juce::String::fromUTF8(("Could not create the directory '" + folder.toString() + "'").c_str()));
        return FilePath();
    }
    return folder;
}

// A failed write returns before finishWrite, so the library is not refreshed and the live info
// stays. After a success the copy's info becomes the live info, and the next plain save looks up
// the new preset.
void writeSaveAs(PresetsManager& library, UILink& link, const Preset& copy, const std::function<void(bool)>& done) {
    const std::string path = copy.info.filePath.toString();
    std::string error;
    if (!writePresetWithBackup(copy, path, error)) {
        presentMessage(MessageIcon::kInfo, "Could not save",
                       juce::String::fromUTF8(("The file " + path + " could not be saved: " + error).c_str()));
        if (done) done(false);
        return;
    }
    preset_saving_detail::finishWrite(library, link, path, &copy.info);
    if (done) done(true);
}

}  // namespace

std::string presetFileNameFor(const std::string& name) {
    const std::string fileName = presetNameToFileName(name);
    // A converted name "Warm 1.5" has the extension "5", so it becomes "Warm 1.5.fxp"; "Warm.fxp"
    // stays as it is.
    return FilePath(fileName, true).hasExtension("fxp") ? fileName : fileName + ".fxp";
}

void confirmOverwrite(const FilePath& file, std::function<void(bool yes)> answer) {
    const std::string text = "Do you really want to overwrite the file named " + file.componentFromEnd(0) + " ? ";
    askQuestion("Overwrite file ?", juce::String::fromUTF8(text.c_str()), {"Yes", "No"},
                [answer = std::move(answer)](int button) {
                    // "Yes" is the first button, index 0; any other value counts as a no.
                    if (answer) answer(button == 0);
                });
}

namespace preset_saving_detail {

void finishWrite(PresetsManager& library, UILink& link, const std::string& path, const PresetInfo* liveInfo) {
    // The path is noted before the refresh. After a failed write it is empty and this step is
    // skipped, but the refresh and the notification still run.
    if (!path.empty()) PresetsManagerSharedData::noteSaved(FilePath(path, true));
    library.refresh(true);
    if (liveInfo != nullptr) {
        Aup& aup = liveAup(link);
        AupLock lock(aup, aup_level::kValues);
        // The lock ends with this block, so it is not held while the listeners are notified.
        aup.presetInfo() = *liveInfo;
    }
    link.notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

}  // namespace preset_saving_detail

bool savePreset(PresetsManager& library, UILink& link, bool saveAs, const std::function<void()>& openSaveAs) {
    Preset copy = copyLivePreset(link);
    const Preset* stored = library.findPreset(copy.info.bank, copy.info.name, nullptr);
    // A plain save needs a user preset in the library with its file still on disk; a live preset
    // whose bank and name are not found there has no file to go back to.
    if (saveAs || stored == nullptr || isBuiltIn(stored) || !stored->info.filePath.exists()) {
        if (openSaveAs) openSaveAs();
        return false;
    }
    // Copied out of the library entry, so that stored is not read again once finishWrite has
    // refreshed the library.
    const std::string path = stored->info.filePath.toString();
    copy.info.kind = PresetInfo::kUser;
    std::string error;
    const bool written = writePresetWithBackup(copy, path, error);
    if (!written) showWarningMessage(juce::String::fromUTF8(("Error while writing " + path + ": " + error).c_str()));
    // The live preset keeps its bank, name and file in a plain save, so no new live info is
    // passed.
    preset_saving_detail::finishWrite(library, link, written ? path : std::string(), nullptr);
    return written;
}

void savePresetAs(PresetsManager& library, UILink& link, const std::string& name, const std::string& bank,
                  std::function<void(bool written)> done) {
    // Usable only until done is moved into the overwrite answer, since it holds done by reference.
    // An empty text reports the refusal without a second message, for folderForBank has shown its
    // own.
    const auto refuse = [&done](const std::string& text) {
        if (!text.empty()) showWarningMessage(juce::String::fromUTF8(text.c_str()));
        if (done) done(false);
    };
    if (name.empty()) return refuse("Please give the preset a name.");
    if (bank.empty()) return refuse("Please choose or type a bank.");
    // A library bank is a folder already; any other must be able to become one.
    if (findBankEntry(library.banks.banks, bank) == nullptr && !isUsableFolderName(bank))
        return refuse("The name '" + bank + "' cannot be used as a folder name");

    Preset copy = copyLivePreset(link);
    const FilePath folder = folderForBank(library, bank);
    if (folder.isEmpty()) return refuse("");
    FilePath file = folder;
    file.setFileName(presetFileNameFor(name));
    if (file.isInvalid()) return refuse("The name '" + name + "' cannot be used as a file name");

    // A built-in preset's credits stay with it unless the user wrote their own.
    if (const Preset* live = library.findPreset(copy.info.bank, copy.info.name, nullptr); isBuiltIn(live)) {
        // Text equal to the library's counts as not edited: with "A" stored there, a live "A" is
        // cleared and a live "B" is kept.
        if (copy.info.author == live->info.author) copy.info.author.clear();
        if (copy.info.comment == live->info.comment) copy.info.comment.clear();
    }
    // The bank and name change only now, because the lookup above needs the old ones to find the
    // preset the copy came from.
    setBank(copy.info, bank);
    setName(copy.info, name);
    setFilePath(copy.info, file);
    copy.info.kind = PresetInfo::kUser;

    if (!file.exists()) return writeSaveAs(library, link, copy, done);
    // The answer may come after the asking link, the editor or the whole
    // instance went: it holds only a weak reference to the manager, the
    // root link of the same hub and library, and does nothing without it.
    confirmOverwrite(file, [root = juce::WeakReference<SonavireUIManager>(link.manager()), copy,
                            done = std::move(done)](bool yes) {
        SonavireUIManager* manager = root.get();
        if (manager == nullptr) return;
        if (!yes) {
            if (done) done(false);
            return;
        }
        // The library and link are fetched again through the manager, since the references passed
        // to savePresetAs may be gone by now.
        writeSaveAs(manager->processor().getPresetsManager(), *manager, copy, done);
    });
}

}  // namespace qndl
