// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/addon_install.h"

#include "bas/regular_file.h"
#include "editor/notifications.h"
#include "editor/ui_link.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "presets/presets_manager.h"

#include <juce_core/juce_core.h>

namespace qndl {
namespace {

// Copies a user's file into the add-ons folder, has the preset library rescan and posts a notice
// with the outcome. installAddonFile works out the destination and hands it to install, which
// turns unsuitable files away, recognises one that is already in place and creates the folder if
// needed. The copying itself is left to copyIntoPlace. A single bool travels back up through these
// steps, and it decides only the wording and the display time of the notice.
constexpr int32_t kShownSeconds = 10;
constexpr int32_t kUntilDismissed = -1;
constexpr int32_t kRepeatGuardSeconds = 5;

// Decodes the path explicitly as UTF-8, because a plain char pointer given to juce::String is
// meant for ASCII and would spoil accented names.
juce::File fileOf(const FilePath& path) { return juce::File(juce::String::fromUTF8(path.toString().c_str())); }

// Copies source over destination through a hidden file beside it; the
// destination changes only when the whole copy succeeded.
bool copyIntoPlace(const juce::File& source, const juce::File& destination) {
    // Sharing the destination's folder keeps the final move within one volume. Addon.snv is
    // written as .Addon.snv.part, or with a number before .part if that name is taken.
    const juce::File temporary =
        destination.getParentDirectory().getNonexistentChildFile("." + destination.getFileName(), ".part", false);
    // The size comparison also catches a copy that was reported as done but came out short.
    if (!source.copyFileTo(temporary) || temporary.getSize() != source.getSize()) {
        (void)temporary.deleteFile();
        return false;
    }
    if (!temporary.moveFileTo(destination)) {
        (void)temporary.deleteFile();
        return false;
    }
    return true;
}

bool install(const FilePath& file, const FilePath& folder, const FilePath& destination) {
    if (file.isInvalid() || destination.isInvalid() || !isRegularFile(file.toString())) return false;
    const juce::File source = fileOf(file);
    const juce::File target = fileOf(destination);
    // The same file can be reached by an equal path, through a link, or under a second name with
    // the same file identifier. An identifier of 0 means it could not be read, so two zeros must
    // not count as a match.
    if (target.exists() && (source == target || source.getLinkedTarget() == target.getLinkedTarget() ||
                            (source.getFileIdentifier() != 0 && source.getFileIdentifier() == target.getFileIdentifier())))
        return true;  // already in the add-ons folder
    if (!folder.exists() && !folder.createFolders()) return false;
    return copyIntoPlace(source, target);
}

}  // namespace

void installAddonFile(UILink& link, const FilePath& file) {
    const FilePath folder = getUserAddonsFolder();
    const std::string name = file.componentFromEnd(0);
    FilePath destination = folder;
    destination.setFileName(name);
    const bool installed = install(file, folder, destination);

    // The rescan comes before the notice, whose text tells the user to look for new presets.
    // Without a manager it is skipped and the notice is still posted.
    if (SonavireUIManager* manager = link.manager()) manager->processor().getPresetsManager().refresh(true);

    Notification notice;
    notice.repeatGuardSeconds = kRepeatGuardSeconds;
    notice.key = -1;
    if (installed) {
        notice.displaySeconds = kShownSeconds;
        notice.text = "The add-on file " + name +
                      " has been copied into your addons folder.\n"
                      "You should now see some new presets showing up in your presets menu !";
    } else {
        notice.displaySeconds = kUntilDismissed;
        notice.text = "The file " + name + " could not be copied into your addons folder " + folder.toString();
    }
    (void)link.postNotification(notice);
}

}  // namespace qndl
