// SPDX-License-Identifier: GPL-3.0-or-later
// Installing an add-on instrument file (installAddonFile): the file is
// copied into the user's add-ons folder under its own name, the preset
// library rescans at once (whatever the outcome), and a notification tells
// the user (shown 10 s on success, until dismissed on failure, repeats
// within 5 s dropped). Checking the file's content and signature is the
// library's business when it scans.
//
// The copy is written beside its destination under a hidden temporary
// name and renamed into place, so a failed copy (no room, no permission)
// keeps the add-on installed before. Only a regular file is copied: a FIFO
// or a device is refused without being opened. A file that already lies
// in the add-ons folder counts as installed, uncopied.
//
// Threads: message
//
// Failures: reported in the notification only ("The file NAME could not be
// copied into your addons folder FOLDER/"); the caller is not told.
//
//     installAddonFile(link, FilePath("/home/me/Downloads/Addon.snv", true));
#pragma once

#include "bas/file_path.h"

namespace qndl {

class UILink;

void installAddonFile(UILink& link, const FilePath& file);

}  // namespace qndl
