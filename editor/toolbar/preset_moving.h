// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming a user preset or moving it to another bank (movePreset): the
// library's version of the preset is written under the new name into the
// new bank's folder with a backup, the old file then removed (removeOld).
// The file is named as save-as names it (".fxp" appended, the name never
// cut at a dot: the library names user presets after their files). When
// the source is the live preset, the live info follows it to the new file.
//
// Threads: message
//
// Failures: refused (false, nothing written, no message): no such source,
// a built-in preset or the source itself at the destination's bank and
// name, a bank the library does not know, a source file without the "fxp"
// extension, a name that gives no valid file. An existing destination
// file is asked about first. When source and destination are one file
// (the names differ only where the file system does not tell them apart)
// it is rewritten in place with a backup and never deleted. A failed write
// is shown ("Error while writing <path>: <reason>") and removes nothing.
//
//     movePreset(library, link, "Mine", "Warm", "Mine", "Warm 2", true, [](bool written) { ... });
#pragma once

#include <functional>
#include <string>

namespace qndl {

class PresetsManager;
class UILink;

// True when the move started; `done` then hears whether a file was written.
bool movePreset(PresetsManager& library, UILink& link, const std::string& oldBank, const std::string& oldName,
                const std::string& newBank, const std::string& newName, bool removeOld,
                std::function<void(bool written)> done);

}  // namespace qndl
